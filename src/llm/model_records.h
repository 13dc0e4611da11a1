#pragma once
// The records the model commands hand to pages: the model's status (the result of
// model_status and download_model) and a download progress report (the payload of the
// model-progress event).
#include <cstdint>
#include <string>

#include "base/json.h"

namespace vk {

inline constexpr const char* kModelProgressEvent = "model-progress";

enum class ModelState { Missing, Partial, Ready };

struct ModelStatus {
    ModelState state = ModelState::Missing;
    std::string id;
    std::string version;
    std::uint64_t size = 0;
};

// Failed ends a download that did not install the model, so that every window showing
// its progress learns of the end, not only the one whose request failed.
enum class ModelPhase { Downloading, Verifying, Ready, Failed };

struct ModelProgress {
    std::uint64_t received = 0;  // bytes on disk so far, a resumed part included
    std::uint64_t total = 0;     // always the manifest's size
    ModelPhase phase = ModelPhase::Downloading;
    std::string error;  // the download's failure message, for the Failed phase
};

const char* stateName(ModelState state);
const char* phaseName(ModelPhase phase);

// {"state","id","version","size","error":null}, in this order.
Json toJson(const ModelStatus& status);
// {"received","total","phase"}, in this order, and "error" after them in the failed phase.
Json toJson(const ModelProgress& progress);

}  // namespace vk
