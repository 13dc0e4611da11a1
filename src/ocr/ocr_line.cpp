/*
 * Converts recognition records to JSON from the inside out: a result holds its lines, and each
 * line its box. Box fractions are written as they stand, without rounding or range checks.
 */
#include "ocr/ocr_line.h"

#include <cmath>

namespace vk {

Json toJson(const OcrBox& box) {
    Json json = Json::object();
    json["x"] = box.x;
    json["y"] = box.y;
    json["w"] = box.w;
    json["h"] = box.h;
    return json;
}

Json toJson(const OcrLine& line) {
    Json json = Json::object();
    json["text"] = line.text;
    json["box"] = toJson(line.box);
    // The key is written either way, so readers can rely on its presence.
    if (line.confidence && std::isfinite(*line.confidence)) {
        json["confidence"] = *line.confidence;
    } else {
        json["confidence"] = nullptr;
    }
    return json;
}

Json toJson(const std::vector<OcrLine>& lines) {
    // Starting from an explicit array makes a picture without text give [] instead of null.
    Json json = Json::array();
    for (const auto& line : lines) {
        json.push_back(toJson(line));
    }
    return json;
}

Json toJson(const RecognitionResult& result) {
    Json json = Json::object();
    json["lines"] = toJson(result.lines);
    json["width"] = result.width;
    json["height"] = result.height;
    return json;
}

}  // namespace vk
