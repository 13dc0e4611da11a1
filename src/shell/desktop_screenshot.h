#pragma once
// A picture of the whole desktop from the desktop's own screenshot service, where programs
// may not read other programs' windows themselves (a Wayland session's portal). The
// service may ask the user first, so the answer comes later.
#include <functional>
#include <string>
#include <variant>

#include "base/image.h"
#include "base/result.h"

namespace vk {

// What the desktop has recorded about letting this program read the screen, without asking.
enum class ScreenAccess {
    Granted,  // the user allowed it
    Denied,   // the user refused it: a request is refused until they change it
    Unknown,  // nothing recorded: the first request asks the user
};

struct DesktopScreenshotError {
    enum class Kind {
        Refused,   // the user or the desktop said no
        NoAnswer,  // the service never answered in time
        Failed,    // the service is missing or broke down
    };
    Kind kind = Kind::Failed;
    std::string detail;  // the service's own words, for the log and the message
};

// Called on the main thread with the picture, every display in it in their layout.
using DesktopScreenshotDone =
    std::function<void(std::variant<Image, DesktopScreenshotError> picture)>;

class DesktopScreenshot {
  public:
    virtual ~DesktopScreenshot() = default;
    // Asks for one picture. `parentWindow` names a visible window of ours the service's
    // dialog may belong to ("" for none). Whatever file the service writes is read and
    // deleted before `done` runs: the picture stays in memory only.
    virtual void take(const std::string& parentWindow, DesktopScreenshotDone done) = 0;
    // The recorded answer for this program; never asks.
    virtual ScreenAccess access() const = 0;
    // The application id the desktop knows this program by, which its recorded answer is
    // kept under; empty when it knows none (a start from a terminal rather than from the
    // program's desktop entry).
    virtual std::string knownAs() const = 0;
};

}  // namespace vk
