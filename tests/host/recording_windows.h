#pragma once
// A window system that records what the host asked of it, for tests without a display.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/window_system.h"

namespace vk::testing {

// Records what the host asked of the window system.
class RecordingWindows final : public WindowSystem {
  public:
    Result<void> create(const WindowSpec& def) override {
        created.push_back(def);
        open[def.label] = true;
        return {};
    }
    bool exists(const std::string& label) const override { return open.contains(label); }
    // A closed or hidden window stays on the screen until the waits asked for so far have
    // finished.
    void close(const std::string& label) override {
        if (open.erase(label) > 0) {
            leaving.insert(label);
            notifyWindowGone(label);
        }
    }
    Result<void> show(const std::string& label) override {
        if (!open.contains(label)) {
            return fail("no window labelled " + label);
        }
        open[label] = true;
        return {};
    }
    Result<void> hide(const std::string& label) override {
        if (!open.contains(label)) {
            return fail("no window labelled " + label);
        }
        if (std::exchange(open[label], false)) {
            leaving.insert(label);
        }
        return {};
    }
    std::vector<std::string> shownWindows() const override {
        std::vector<std::string> shown;
        for (const auto& [label, isShown] : open) {
            if (isShown) {
                shown.push_back(label);
            }
        }
        return shown;
    }
    Result<void> unminimize(const std::string&) override { return {}; }
    Result<void> focus(const std::string& label) override {
        focused.push_back(label);
        return {};
    }
    Result<WindowGeometry> geometry(const std::string& label) const override {
        const auto it = geometries.find(label);
        if (it == geometries.end()) {
            return fail("no window labelled " + label);
        }
        return it->second;
    }
    // Windows on the screen are named by their label, as a desktop's service would name
    // them; a hidden one has no name, as a real window system gives it none.
    std::string parentHandle(const std::string& label) const override {
        const auto it = open.find(label);
        return it != open.end() && it->second ? "test:" + label : std::string();
    }
    Result<void> setPosition(const std::string&, LogicalPoint) override { return {}; }
    Result<void> setSize(const std::string&, LogicalSize) override { return {}; }
    Result<void> startDragging(const std::string& label) override {
        if (!open.contains(label)) {
            return fail("no window labelled " + label);
        }
        dragged.push_back(label);
        return {};
    }
    void afterHiddenWindowsLeave(std::chrono::milliseconds limit,
                                 std::function<void()> then) override {
        waitLimits.push_back(limit);
        waiting.push_back(std::move(then));
    }
    Result<void> restartPage(const std::string& label) override {
        if (!open.contains(label)) {
            return fail("no window labelled " + label);
        }
        restarted.push_back(label);
        return {};
    }
    // The window's page ends on its own, as when its web process is killed.
    void endPage(const std::string& label) { notifyPageEnded(label); }
    // Opens a window with nothing but its label, as if the host had opened it.
    void openWindow(const std::string& label) {
        WindowSpec def;
        def.label = label;
        (void)create(def);
        created.pop_back();
    }
    // The closed windows leave the screen: the waits asked for so far finish, in order.
    void finishWaits() {
        leaving.clear();
        auto due = std::move(waiting);
        waiting.clear();
        for (auto& then : due) {
            then();
        }
    }
    void deliverEvent(const std::optional<std::string>& label, const std::string& name,
                      const Json& payload) override {
        events.push_back({label.value_or("*"), name, payload});
    }

    struct Event {
        std::string label;
        std::string name;
        Json payload;
    };
    std::vector<WindowSpec> created;
    std::vector<std::string> focused;  // labels, in the order asked
    std::vector<Event> events;
    std::map<std::string, bool> open;  // every window, and whether it is on the screen
    std::map<std::string, WindowGeometry> geometries;
    std::set<std::string> leaving;  // closed, still on the screen
    std::vector<std::string> dragged;
    std::vector<std::string> restarted;  // labels whose page was loaded again, in order
    std::vector<std::chrono::milliseconds> waitLimits;
    std::vector<std::function<void()>> waiting;
};

}  // namespace vk::testing
