// The names start requests travel under between two starts of the application.
#include "shell/single_instance.h"

#include <array>
#include <utility>

namespace vk {
namespace {

// Both lookups read this table, so a name written by one start is understood by the next. A new
// request needs a row here, or it would travel as "show".
constexpr std::array<std::pair<StartRequest, std::string_view>, 4> kNames{{
    {StartRequest::Show, "show"},
    {StartRequest::Capture, "capture"},
    {StartRequest::Collect, "collect"},
    {StartRequest::Repeat, "repeat"},
}};

}  // namespace

std::string_view startRequestName(StartRequest request) {
    for (const auto& [value, name] : kNames) {
        if (value == request) {
            return name;
        }
    }
    return "show";
}

std::optional<StartRequest> startRequestNamed(std::string_view name) {
    for (const auto& [value, known] : kNames) {
        if (known == name) {
            return value;
        }
    }
    // Names must match exactly, so "Capture" gives nothing; no default is assumed here.
    return std::nullopt;
}

}  // namespace vk
