#pragma once
// A desktop for tests without a display: the recording window system, one display under the
// pointer, a screen whose pictures are made up, tray hints recorded, and shortcuts the test
// presses itself (or has refused, as another program holding them would), a browser that
// records what it is asked to open, start at login as a flag; and the host's commands
// registered on top of it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/tray_state.h"
#include "base/png_codec.h"
#include "capture/capture_state.h"
#include "lib/command_table.h"
#include "recording_windows.h"
#include "shell/platform.h"
#include "shell/single_instance.h"
#include "test_executor.h"

namespace vk::testing {

class FakeDisplays final : public Displays {
  public:
    Result<std::vector<Display>> list() const override {
        std::vector<Display> all{display};
        all.insert(all.end(), others.begin(), others.end());
        return all;
    }
    Result<std::optional<Display>> primary() const override { return std::optional(display); }
    Result<PhysicalPoint> pointer() const override { return PhysicalPoint{10, 10}; }

    Display display{"screen", {0, 0}, {64, 48}, 1, true};
    std::vector<Display> others;  // listed after `display`
};

// A desktop portal that answers each request when the test says so, with the picture or
// refusal it was given; the access it reports is a field.
class FakeDesktopScreenshot final : public DesktopScreenshot {
  public:
    void take(const std::string& parentWindow, DesktopScreenshotDone done) override {
        parents.push_back(parentWindow);
        pending.push_back(std::move(done));
    }
    ScreenAccess access() const override { return recorded; }
    std::string knownAs() const override { return id; }

    // Answers the oldest request.
    void answer(std::variant<Image, DesktopScreenshotError> picture) {
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(std::move(picture));
    }

    ScreenAccess recorded = ScreenAccess::Unknown;
    std::string id = "com.vellumkite.app";
    std::vector<std::string> parents;  // of each request, in order
    std::vector<DesktopScreenshotDone> pending;
};

class FakeScreen final : public ScreenCapture {
  public:
    explicit FakeScreen(const RecordingWindows& w) : windows(w) {}

    // Records which windows were still on the screen when it was read.
    Result<Image> capture(const Display& display) const override {
        std::vector<std::string> shown(windows.leaving.begin(), windows.leaving.end());
        for (const auto& [label, isOpen] : windows.open) {
            if (isOpen) {
                shown.push_back(label);
            }
        }
        reads.push_back(shown);
        if (failure) {
            return fail(*failure);
        }
        Image image;
        image.width = static_cast<std::uint32_t>(display.size.width);
        image.height = static_cast<std::uint32_t>(display.size.height);
        image.rgba.assign(image.stride() * image.height, 255);
        return image;
    }

    const RecordingWindows& windows;
    std::optional<std::string> failure;
    mutable std::vector<std::vector<std::string>> reads;  // windows on screen, per read
};

class RecordingTray final : public Tray {
  public:
    Result<void> create(const TraySpec&, std::function<void(const std::string&)>) override {
        return {};
    }
    Result<void> setHint(const std::string& id,
                         const std::optional<std::string>& accelerator) override {
        hints[id] = accelerator;
        return {};
    }
    std::map<std::string, std::optional<std::string>> hints;  // entry id → last hint set
};

// Keeps the last text written; `otherProgramCopies` stands for a copy made elsewhere.
class NoClipboard final : public Clipboard {
  public:
    Result<void> writeText(const std::string& written) override { return keep(written); }
    Result<void> writeHtml(const std::string&, const std::string& written) override {
        return keep(written);
    }
    std::optional<std::uint64_t> heldWrite() const override {
        return held ? std::optional<std::uint64_t>(writes) : std::nullopt;
    }
    void otherProgramCopies(const std::string& written) {
        text = written;
        held = false;
    }
    std::string text;
    std::uint64_t writes = 0;
    bool held = false;

  private:
    Result<void> keep(const std::string& written) {
        text = written;
        ++writes;
        held = true;
        return {};
    }
};

// Takes every combination except those listed in `refused`, in the order asked.
class PressableShortcuts final : public GlobalShortcuts {
  public:
    Result<void> add(const std::string& accelerator, std::function<void()> onPress) override {
        if (const auto it = refused.find(accelerator); it != refused.end()) {
            return fail(it->second);
        }
        added.push_back({accelerator, std::move(onPress)});
        return {};
    }
    void removeAll() override { added.clear(); }

    // Presses a registered combination, as the user would.
    void press(const std::string& accelerator) const {
        for (const auto& shortcut : added) {
            if (shortcut.accelerator == accelerator) {
                shortcut.onPress();
                return;
            }
        }
        throw std::out_of_range("no shortcut " + accelerator);
    }

    struct Added {
        std::string accelerator;
        std::function<void()> onPress;
    };
    std::vector<Added> added;
    std::map<std::string, std::string> refused;  // accelerator → reason
};

// Records every address handed to it; fails with `failure` when one is set.
class RecordingUrlOpener final : public UrlOpener {
  public:
    Result<void> open(const std::string& url) override {
        opened.push_back(url);
        if (failure) {
            return fail(*failure);
        }
        return {};
    }
    std::vector<std::string> opened;
    std::optional<std::string> failure;
};

// Start at login as a flag; every operation fails with `failure` when one is set.
class FakeLaunchAtLogin final : public LaunchAtLogin {
  public:
    Result<void> enable() override { return set(true); }
    Result<void> disable() override { return set(false); }
    Result<bool> isEnabled() override {
        if (failure) {
            return fail(*failure);
        }
        return enabled;
    }
    bool enabled = false;
    std::optional<std::string> failure;

  private:
    Result<void> set(bool on) {
        if (failure) {
            return fail(*failure);
        }
        enabled = on;
        return {};
    }
};

// Drops the test makes itself, by window label: what a window system saw let go there.
class FakeFileDrops final : public FileDrops {
  public:
    std::optional<FileDrop> take(const std::string& window) override {
        const auto it = drops.find(window);
        if (it == drops.end()) {
            return std::nullopt;
        }
        FileDrop drop = std::move(it->second);
        drops.erase(it);
        return drop;
    }
    std::map<std::string, FileDrop> drops;
};

// An instance that claims what the test says, and later starts the test makes itself.
class FakeSingleInstance final : public SingleInstance {
  public:
    Result<Claim> claim(StartRequest request) override {
        claimed.push_back(request);
        return outcome;
    }
    void onRequest(std::function<void(StartRequest)> handler) override {
        handler_ = std::move(handler);
    }
    // The application is started again with `request`, and handed it.
    void startAgain(StartRequest request) const {
        if (!handler_) {
            throw std::logic_error("nobody serves later starts");
        }
        handler_(request);
    }

    Result<Claim> outcome = Claim::First;
    std::vector<StartRequest> claimed;

  private:
    std::function<void(StartRequest)> handler_;
};

// Reads PNG only, through the base codec; anything else is refused as the system's decoder
// refuses a format it does not know.
class PngOnlyPictures final : public PictureDecoder {
  public:
    Result<Image> decode(std::span<const std::uint8_t> data,
                         std::uint64_t maxPixels) const override {
        if (!hasPngSignature(data)) {
            return Error{"Unrecognized image file format"};
        }
        auto size = readPngSize(data);
        if (!size) {
            return Error{size.error()};
        }
        if (std::uint64_t{size.value().width} * size.value().height > maxPixels) {
            return Error{"the picture is too large"};
        }
        return decodePng(data);
    }
};

class FakePlatform final : public Platform {
  public:
    WindowSystem& windows() override { return recording; }
    Tray& tray() override { return trayIcon; }
    Clipboard& clipboard() override { return clip; }
    const Displays& displays() const override { return screens; }
    const ScreenCapture& screen() const override { return shots; }
    DesktopScreenshot* desktopScreenshot() override { return portal; }
    GlobalShortcuts& shortcuts() override { return keys; }
    UrlOpener& urlOpener() override { return browser; }
    LaunchAtLogin& launchAtLogin() override { return autostart; }
    FileDrops& fileDrops() override { return dropped; }
    const PictureDecoder& pictures() const override { return decoder; }
    void attachBridge(const Bridge&) override {}
    int run() override { return 0; }
    void quit(int code) override { quitCode = code; }
    const char* osWord() const override { return "linux"; }
    void runInBackground(Task task, Lane lane) override {
        executor.runInBackground(std::move(task), lane);
    }
    void postToMain(Task task) override { executor.postToMain(std::move(task)); }

    TestExecutor executor;
    RecordingWindows recording;
    FakeDisplays screens;
    FakeScreen shots{recording};
    FakeDesktopScreenshot* portal = nullptr;  // set: the desktop pictures every display at once
    RecordingTray trayIcon;
    NoClipboard clip;
    PressableShortcuts keys;
    RecordingUrlOpener browser;
    FakeLaunchAtLogin autostart;
    FakeFileDrops dropped;
    std::optional<int> quitCode;  // the last code quit() was given
    PngOnlyPictures decoder;
};

// The host's state objects and commands on the fake desktop.
struct FakeHost {
    FakePlatform platform;
    EventHub events{platform, platform.recording};
    ManagedState state;
    AppHandle app{platform, events, state, AppFolders{}};
    CommandRegistry registry{platform};
    // Opens its file only when a test calls a database command.
    SqlStore sql{std::filesystem::temp_directory_path() / "vellumkite-fake-host.db", {}};

    FakeHost() {
        state.manage(std::make_unique<CaptureState>());
        state.manage(std::make_unique<TrayState>());
        registerCommands(registry, app, sql);
    }

    // Calls a command as the page in window `caller` does and waits for its answer.
    CommandResult call(const std::string& caller, const std::string& command, Json args = {}) {
        std::optional<CommandResult> answer;
        registry.dispatch(command,
                          CommandRequest{caller, args.is_null() ? Json::object() : args, {}, {}},
                          [&answer](CommandResult r) { answer = std::move(r); });
        platform.executor.drainUntil([&] { return answer.has_value(); });
        return std::move(*answer);
    }
};

}  // namespace vk::testing
