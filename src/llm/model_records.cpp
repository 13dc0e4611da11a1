/*
 * Turns the model's status and progress records into JSON objects, with the enum values written as
 * fixed lowercase words. Both converters take those words from the name functions, which return
 * string literals, so nothing has to be freed.
 */
#include "llm/model_records.h"

namespace vk {

const char* stateName(ModelState state) {
    switch (state) {
        case ModelState::Missing:
            return "missing";
        case ModelState::Partial:
            return "partial";
        case ModelState::Ready:
            return "ready";
    }
    // Reached only by a value outside the enumerators, such as a bad cast; without it control
    // would run off the end, which is undefined behaviour.
    return "missing";
}

const char* phaseName(ModelPhase phase) {
    switch (phase) {
        case ModelPhase::Downloading:
            return "downloading";
        case ModelPhase::Verifying:
            return "verifying";
        case ModelPhase::Ready:
            return "ready";
        case ModelPhase::Failed:
            return "failed";
    }
    // An out-of-range phase reads as still downloading, so it never passes for a finished or
    // failed download.
    return "downloading";
}

Json toJson(const ModelStatus& status) {
    // Failures travel as command errors, so "error" is always null.
    return Json{{"state", stateName(status.state)},
                {"id", status.id},
                {"version", status.version},
                {"size", status.size},
                {"error", nullptr}};
}

Json toJson(const ModelProgress& progress) {
    Json json{{"received", progress.received},
              {"total", progress.total},
              {"phase", phaseName(progress.phase)}};
    // Text left in progress.error during another phase is dropped here, while a failure with an
    // empty message still carries the key.
    if (progress.phase == ModelPhase::Failed) {
        json["error"] = progress.error;
    }
    return json;
}

}  // namespace vk
