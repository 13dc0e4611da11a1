// Opening web pages and starting at login, as pages ask for them: only web addresses reach
// the browser, and the desktop's answers (and failures) come back as the commands' own.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fake_platform.h"
#include "test_names.h"

namespace vk {
namespace {

struct AddressCase {
    const char* name;
    std::string url;
    const char* refusal;  // nullptr: the address is opened

    // GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failing
    // case shows its address in quotes instead of the struct's raw bytes.
    friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << '"' << c.url << '"'; }
};

class OpenUrl : public ::testing::TestWithParam<AddressCase> {};

TEST_P(OpenUrl, OpensWebAddressesOnlyAndNeverHandsOthersToTheBrowser) {
    const AddressCase& c = GetParam();
    testing::FakeHost host;
    const auto answer = host.call("main", "shell:open_url", Json{{"url", c.url}});
    if (c.refusal == nullptr) {
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_TRUE(answer.value().value.is_null());
        EXPECT_EQ(host.platform.browser.opened, std::vector<std::string>{c.url});
    } else {
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), c.refusal);
        EXPECT_TRUE(host.platform.browser.opened.empty());
    }
}

constexpr const char* kNotWeb = "Only http and https addresses can be opened";
constexpr const char* kNoHost = "The address names no host";
constexpr const char* kCharacters =
    "The address holds spaces or characters that an address cannot hold";

INSTANTIATE_TEST_SUITE_P(
    Addresses, OpenUrl,
    ::testing::Values(
        AddressCase{"PrivacyPage", "https://vellumkite.com/privacy", nullptr},
        AddressCase{"SchemeInCapitals", "HTTP://Example.COM", nullptr},
        AddressCase{"PortQueryAndFragment", "http://example.com:8080/a?b=c&d=%20#top", nullptr},
        AddressCase{"Ipv6Literal", "https://[::1]:8443/", nullptr},
        AddressCase{"UserPart", "https://guest@example.com/", nullptr},
        AddressCase{"Empty", "", "No address was given"},
        AddressCase{"LocalFile", "file:///etc/passwd", kNotWeb},
        AddressCase{"Script", "javascript:alert(1)", kNotWeb},
        AddressCase{"DataAddress", "data:text/html,hello", kNotWeb},
        AddressCase{"SchemeThatOnlyStartsLikeHttp", "httpx://example.com", kNotWeb},
        AddressCase{"RelativePath", "/privacy", kNotWeb},
        AddressCase{"SchemeRelative", "//example.com/privacy", kNotWeb},
        AddressCase{"BareHost", "example.com", kNotWeb},
        AddressCase{"NoSlashes", "https:example.com", kNoHost},
        AddressCase{"EmptyHost", "https:///privacy", kNoHost},
        AddressCase{"OnlyAPort", "http://:80/", kNoHost},
        AddressCase{"PortNotANumber", "https://example.com:80x/", kNoHost},
        AddressCase{"UnclosedIpv6", "https://[::1/", kNoHost},
        AddressCase{"Space", "https://example.com/a b", kCharacters},
        AddressCase{"LeadingSpace", " https://example.com", kCharacters},
        AddressCase{"Newline", "https://example.com/\nfile:///etc", kCharacters},
        AddressCase{"Delete", "https://example.com/\x7f", kCharacters},
        AddressCase{"NulByte", std::string("https://example.com/\0x", 22), kCharacters},
        AddressCase{"RawNonAscii", "https://ex\xc3\xa4mple.com/", kCharacters},
        AddressCase{"BrokenEscape", "https://example.com/%zz", kCharacters}),
    testing::ByCaseName());

TEST(OpenUrlFailure, TheBrowsersFailureIsTheCommandsError) {
    testing::FakeHost host;
    // The address below passes the checks, so this text can come back only if the browser was
    // asked and its failure was handed on.
    host.platform.browser.failure = "no program opens https addresses";
    const auto answer =
        host.call("main", "shell:open_url", Json{{"url", "https://vellumkite.com/privacy"}});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "no program opens https addresses");
}

TEST(Autostart, EnableAndDisableAreWhatIsEnabledAnswers) {
    testing::FakeHost host;
    // A failed call yields null, which equals neither false nor true, so the comparisons below
    // fail too instead of taking an error for an answer. EXPECT is used because ASSERT returns
    // without a value and would not compile in a lambda that returns one.
    const auto isEnabled = [&host] {
        const auto answer = host.call("main", "shell:autostart_is_enabled");
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value().value : Json();
    };
    EXPECT_EQ(isEnabled(), Json(false));
    ASSERT_TRUE(host.call("main", "shell:autostart_enable").ok());
    EXPECT_TRUE(host.platform.autostart.enabled);
    EXPECT_EQ(isEnabled(), Json(true));
    ASSERT_TRUE(host.call("main", "shell:autostart_disable").ok());
    EXPECT_FALSE(host.platform.autostart.enabled);
    EXPECT_EQ(isEnabled(), Json(false));
}

TEST(Autostart, AFailureIsTheCommandsError) {
    testing::FakeHost host;
    // The failure applies to the query as well: when the desktop cannot tell whether autostart is
    // on, the page must get an error and not false.
    host.platform.autostart.failure = "cannot write the entry: Read-only file system";
    for (const char* command :
         {"shell:autostart_enable", "shell:autostart_disable", "shell:autostart_is_enabled"}) {
        SCOPED_TRACE(command);
        const auto answer = host.call("settings", command);
        ASSERT_FALSE(answer.ok());
        EXPECT_EQ(answer.error(), "cannot write the entry: Read-only file system");
    }
}

// A page handing work to another window learns whether that window was there: an event for
// a window that is gone answers false and goes nowhere, instead of vanishing as if sent.
TEST(EmitTo, AnswersWhetherTheWindowExistsAndDeliversOnlyToOne) {
    testing::FakeHost host;
    const Json part{{"blocks", Json::array()}};
    // No window is open yet. The call itself succeeds and its value is false, so a page can tell a
    // missing window from a failed command.
    const auto missing =
        host.call("overlay", "shell:emit_to",
                  Json{{"label", "collect"}, {"event", "collect-region"}, {"payload", part}});
    ASSERT_TRUE(missing.ok()) << missing.error();
    EXPECT_EQ(missing.value().value, Json(false));

    host.platform.recording.openWindow("collect");
    const auto present =
        host.call("overlay", "shell:emit_to",
                  Json{{"label", "collect"}, {"event", "collect-region"}, {"payload", part}});
    ASSERT_TRUE(present.ok()) << present.error();
    EXPECT_EQ(present.value().value, Json(true));
    // Delivery goes through the executor and can come after the answer, so the test drains it
    // until an event is recorded. Exactly one event after two calls shows that the first, sent
    // while the window was missing, was not kept and delivered later.
    host.platform.executor.drainUntil([&] { return !host.platform.recording.events.empty(); });
    ASSERT_EQ(host.platform.recording.events.size(), 1u);
    EXPECT_EQ(host.platform.recording.events[0].label, "collect");
    EXPECT_EQ(host.platform.recording.events[0].name, "collect-region");
    EXPECT_EQ(host.platform.recording.events[0].payload, part);
}

// A page that copied and may copy a better version later asks which write the clipboard
// holds: the number of its own copy, a new number after any later copy of ours, and null
// once another program copied.
TEST(ClipboardHeldWrite, NamesOurLatestCopyUntilAnotherProgramCopies) {
    testing::FakeHost host;
    // Null is a proper answer here, so a failed call returns the string "failed" instead; with
    // null it would pass for a clipboard that holds no copy of ours.
    const auto held = [&host] {
        const auto answer = host.call("panel", "shell:clipboard_held_write");
        EXPECT_TRUE(answer.ok()) << answer.error();
        return answer.ok() ? answer.value().value : Json("failed");
    };
    EXPECT_EQ(held(), Json());
    ASSERT_TRUE(host.call("overlay", "shell:clipboard_write_text", Json{{"text", "draft"}}).ok());
    const Json first = held();
    ASSERT_TRUE(first.is_number_unsigned()) << first.dump();
    // Asking does not change the number, so a page may compare it as often as it likes.
    EXPECT_EQ(held(), first);
    ASSERT_TRUE(
        host.call("panel", "shell:clipboard_write_html", Json{{"html", "<p>x</p>"}, {"text", "x"}})
            .ok());
    const Json second = held();
    ASSERT_TRUE(second.is_number_unsigned()) << second.dump();
    // The second copy comes from another window and carries HTML, yet it must get a different
    // number, so the overlay can see that its own copy was replaced.
    EXPECT_NE(second, first);
    host.platform.clip.otherProgramCopies("from another program");
    EXPECT_EQ(held(), Json());
}

}  // namespace
}  // namespace vk
