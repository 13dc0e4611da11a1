/*
 * Stands in for the desktop behind the host's platform interface, so that a test can run host code
 * and then read what reached each facility. The test reads the public logs directly, and fills
 * `refused` beforehand to make a registration fail. Tasks for the background and for the main
 * thread both go to the one `executor`, which the test drives, because `run` returns at once
 * without a loop of its own.
 */
#pragma once
// A platform for tests without a display: windows, tray hints and global shortcuts are
// recorded; screens, the pointer and the clipboard are unavailable.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "recording_windows.h"
#include "shell/platform.h"
#include "test_executor.h"

namespace vk::testing {

// Takes every combination except those listed in `refused` (as another program would
// hold them), in the order asked.
class RecordingShortcuts final : public GlobalShortcuts {
  public:
    // The refusal is looked up by exact spelling: an entry for "Ctrl+G" doesn't refuse
    // "Control+G". A refused combination leaves no trace in `added`, and its reason becomes the
    // error. Adding the same text twice gives two entries, so a duplicate shows up in the log.
    Result<void> add(const std::string& accelerator, std::function<void()> onPress) override {
        if (const auto it = refused.find(accelerator); it != refused.end()) {
            return fail(it->second);
        }
        added.push_back({accelerator, std::move(onPress)});
        return {};
    }
    // Leaves `refused` alone, so a combination that was refused stays refused when the shortcuts
    // are registered again.
    void removeAll() override { added.clear(); }

    struct Added {
        std::string accelerator;
        std::function<void()> onPress;
    };
    std::vector<Added> added;
    std::map<std::string, std::string> refused;  // accelerator → reason
};

class RecordingTray final : public Tray {
  public:
    Result<void> create(const TraySpec&, std::function<void(const std::string&)>) override {
        return {};
    }
    Result<void> setHint(const std::string& id,
                         const std::optional<std::string>& accelerator) override {
        // A cleared hint is stored as nullopt, which `find` tells apart from an id that was never
        // set. Reading with `hints[id]` doesn't, since that inserts nullopt for an unknown id.
        hints[id] = accelerator;
        return {};
    }
    std::map<std::string, std::optional<std::string>> hints;  // entry id → last hint set
};

class NoClipboard final : public Clipboard {
  public:
    Result<void> writeText(const std::string&) override { return fail("no clipboard"); }
    Result<void> writeHtml(const std::string&, const std::string&) override {
        return fail("no clipboard");
    }
};

class NoDisplays final : public Displays, public ScreenCapture {
  public:
    // Having no displays is a successful, empty answer here, while the pointer and a capture are
    // errors, so callers meet both kinds of absence.
    Result<std::vector<Display>> list() const override { return std::vector<Display>{}; }
    Result<std::optional<Display>> primary() const override { return std::optional<Display>{}; }
    Result<PhysicalPoint> pointer() const override { return fail("no pointer"); }
    Result<Image> capture(const Display&) const override { return fail("no display"); }
};

class RecordingPlatform final : public Platform {
  public:
    WindowSystem& windows() override { return windowLog; }
    Tray& tray() override { return trayLog; }
    Clipboard& clipboard() override { return clipboard_; }
    const Displays& displays() const override { return displays_; }
    // The same object as `displays()`, since NoDisplays implements both interfaces.
    const ScreenCapture& screen() const override { return displays_; }
    GlobalShortcuts& shortcuts() override { return shortcutLog; }
    void attachBridge(const Bridge&) override {}
    int run() override { return 0; }
    void quit(int) override {}
    const char* osWord() const override { return "linux"; }
    void runInBackground(Task task, Lane lane) override {
        executor.runInBackground(std::move(task), lane);
    }
    void postToMain(Task task) override { executor.postToMain(std::move(task)); }

    TestExecutor executor;
    RecordingWindows windowLog;
    RecordingTray trayLog;
    RecordingShortcuts shortcutLog;

  private:
    NoClipboard clipboard_;
    NoDisplays displays_;
};

}  // namespace vk::testing
