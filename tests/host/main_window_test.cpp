#include "app/main_window.h"

#include <gtest/gtest.h>

#include <map>

#include "test_executor.h"

namespace vk {
namespace {

// Records what the host asked of the window system.
class RecordingWindows final : public WindowSystem {
public:
    Result<void> create(const WindowSpec& def) override {
        created.push_back(def);
        open[def.label] = true;
        return {};
    }
    bool exists(const std::string& label) const override { return open.contains(label); }
    void close(const std::string& label) override { open.erase(label); }
    Result<void> show(const std::string&) override { return {}; }
    Result<void> unminimize(const std::string&) override { return {}; }
    Result<void> focus(const std::string&) override { return {}; }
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
    std::vector<Event> events;
    std::map<std::string, bool> open;
};

TEST(MainWindow, OpensOnceThenNavigates) {
    testing::TestExecutor executor;
    RecordingWindows windows;
    EventHub events(executor, windows);

    ASSERT_TRUE(openMain(windows, events, "welcome").ok());
    ASSERT_TRUE(openMain(windows, events, "settings?error=Ctrl%2BShift%2BG").ok());
    executor.drainUntil([&] { return !windows.events.empty(); });

    ASSERT_EQ(windows.created.size(), 1u);
    EXPECT_EQ(windows.created[0].page, "index.html#/main/welcome");
    EXPECT_EQ(windows.created[0].title, "Vellumkite");
    ASSERT_EQ(windows.events.size(), 1u);
    EXPECT_EQ(windows.events[0].label, "main");
    EXPECT_EQ(windows.events[0].name, "navigate");
    EXPECT_EQ(windows.events[0].payload, Json("settings?error=Ctrl%2BShift%2BG"));
}

TEST(MainWindow, ErrorsArePercentEncodedIntoTheTimelineRoute) {
    EXPECT_EQ(percentEncode("No display found"), "No%20display%20found");
    EXPECT_EQ(percentEncode("a-b.c_d~e/f:g"), "a-b.c_d~e%2Ff%3Ag");
    EXPECT_EQ(percentEncode("é"), "%C3%A9");

    testing::TestExecutor executor;
    RecordingWindows windows;
    EventHub events(executor, windows);
    showErrorInMain(windows, events, "Screen capture failed: 100%");
    ASSERT_EQ(windows.created.size(), 1u);
    EXPECT_EQ(windows.created[0].page,
              "index.html#/main/timeline?error=Screen%20capture%20failed%3A%20100%25");
}

}  // namespace
}  // namespace vk
