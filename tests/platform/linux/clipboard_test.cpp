// The clipboard as other programs see it: written by this process, read back with xclip
// while this process keeps serving the selection from its main loop.
#include "platform/linux/gtk_clipboard.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace vk::gtk {
namespace {

// Collects the command's standard output; a pipe that could not be opened gives an empty string,
// and the exit status is not reported.
std::string readCommand(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    // Each read stops at a newline or a full buffer, so longer output is joined from pieces with
    // its newlines kept.
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        out += buffer.data();
    }
    return out;
}

// Runs the GTK main loop until `command` (run on another thread) has finished.
std::string readWhileServing(const std::string& command) {
    // The command needs its own thread because xclip waits for an answer that this process can
    // give only while its main loop runs.
    auto pending = std::async(std::launch::async, [command] {
        std::string out = readCommand(command);
        // The quit is queued for the main loop instead of called from this thread. If the command
        // ends before the loop starts, the queued call still waits for it and the loop ends.
        g_idle_add(
            [](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
        return out;
    });
    // Must come before the wait for the result: blocking there first would leave xclip's request
    // unanswered.
    gtk_main();
    return pending.get();
}

class ClipboardTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

TEST_F(ClipboardTest, OffersHtmlTogetherWithPlainText) {
    GtkClipboard clipboard;
    const std::string html = "<h1>Quarterly report</h1><p>Revenue &amp; costs — 2026</p>";
    const std::string text = "Quarterly report\n\nRevenue & costs — 2026";
    ASSERT_TRUE(clipboard.writeHtml(html, text).ok());

    // The target list shows that one write offers both formats; the reads after it check that each
    // carries its own content.
    const std::string targets = readWhileServing("xclip -selection clipboard -t TARGETS -o");
    EXPECT_NE(targets.find("text/html"), std::string::npos) << targets;
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_EQ(readWhileServing("xclip -selection clipboard -t text/html -o"), html);
    EXPECT_EQ(readWhileServing("xclip -selection clipboard -t UTF8_STRING -o"), text);
}

TEST_F(ClipboardTest, PlainTextReplacesAnEarlierHtmlOffer) {
    GtkClipboard clipboard;
    ASSERT_TRUE(clipboard.writeHtml("<p>old</p>", "old").ok());
    ASSERT_TRUE(clipboard.writeText("new text, ünïcode").ok());
    EXPECT_EQ(readWhileServing("xclip -selection clipboard -o"), "new text, ünïcode");
    // Reading the new text alone would not show that the old HTML offer had gone, so the target
    // list is checked too.
    const std::string targets = readWhileServing("xclip -selection clipboard -t TARGETS -o");
    EXPECT_EQ(targets.find("text/html"), std::string::npos) << targets;
}

}  // namespace
}  // namespace vk::gtk
