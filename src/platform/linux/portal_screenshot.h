#pragma once
// The desktop portal's screenshot service (org.freedesktop.portal.Screenshot) over the
// session bus, through GIO's GDBus: one non-interactive picture of the whole desktop per
// request. The portal writes its picture to a file; it is read into memory and deleted at
// once. Whether the user allowed it is read from the portal's permission store.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/folders.h"
#include "shell/desktop_screenshot.h"

namespace vk::gtk {

// The id a desktop launcher gives this program, read the way the portal reads it for a
// program outside a sandbox: from the systemd unit its process runs in, named
// "app-[LAUNCHER-]ID-RANDOM.scope" or "app-[LAUNCHER-]ID[@RANDOM].service" by launchers
// that start it from its desktop entry. Empty when the unit names no application (a start
// from a terminal, or no systemd): the portal then knows no id either.
std::string appIdFromUnit(const std::string& unit);
// The unit named in /proc/self/cgroup's text: the last path element ending in ".scope" or
// ".service"; empty when there is none.
std::string unitFromCgroup(const std::string& cgroupText);
// This process's id as the portal sees it, from /proc/self/cgroup.
std::string portalAppIdOfThisProcess();

class PortalScreenshot final : public DesktopScreenshot {
  public:
    // `appId` is the id whose recorded permission access() reports; `answerLimit` how long
    // a request may wait for the portal (and the user) before it counts as unanswered.
    PortalScreenshot(std::string appId, std::chrono::milliseconds answerLimit);
    ~PortalScreenshot() override;
    PortalScreenshot(const PortalScreenshot&) = delete;
    PortalScreenshot& operator=(const PortalScreenshot&) = delete;

    void take(const std::string& parentWindow, DesktopScreenshotDone done) override;
    ScreenAccess access() const override;
    std::string knownAs() const override { return appId_; }

    struct Request;

  private:
    friend struct Request;
    void finish(std::uint64_t id, std::variant<Image, DesktopScreenshotError> answer);

    std::string appId_;
    std::chrono::milliseconds answerLimit_;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, std::unique_ptr<Request>> requests_;
};

}  // namespace vk::gtk
