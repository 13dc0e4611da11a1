/*
 * Drives a Bridge over a real CommandRegistry with page requests and checks the status, headers
 * and body that come back. The fixture registers a few small commands and a two-file bundle;
 * `send` passes a request through the bridge and `call` shapes one as a JSON command. Statuses
 * separate the outcomes: 403 for a window that is refused, 404 for a missing file, 405 for a wrong
 * method and 422 for a command that fails. The last two tests check page addresses and the content
 * policy without the fixture.
 */
#include "shell/bridge.h"

#include <gtest/gtest.h>

#include <optional>

#include "shell/content_policy.h"
#include "shell/page_address.h"
#include "test_executor.h"

namespace vk {
namespace {

using testing::TestExecutor;

// Paths arrive without a leading slash and "/" is not known here, so the bridge has to turn "/"
// into "index.html" itself. The nullopt for other paths is what becomes a 404.
std::optional<BundleFile> fakeBundle(std::string_view path) {
    if (path == "index.html") {
        return BundleFile{"index.html", "text/html; charset=utf-8", "<html></html>"};
    }
    if (path == "assets/main.js") {
        return BundleFile{"assets/main.js", "text/javascript; charset=utf-8", "run()"};
    }
    return std::nullopt;
}

// Declaration order matters: `registry_` is built on `executor_` and `bridge_` on `registry_`, so
// each must come after the one it uses. Commands are added once the bridge exists, which is why a
// test can register more in its own body.
class BridgeTest : public ::testing::Test {
  protected:
    BridgeTest() : registry_(executor_), bridge_(registry_, fakeBundle, "default-src 'self'") {
        registry_.add({"echo_bytes", {}, Runs::OnMainThread, [](const CommandRequest& r) {
                           // `rawBody` is empty when the request came as JSON, so this command
                           // tells the two channels apart.
                           if (!r.rawBody) {
                               return CommandResult(fail("Expected raw bytes"));
                           }
                           return CommandResult(CommandOutput::raw(*r.rawBody, r.contentType));
                       }});
        registry_.add({"app_info", {}, Runs::OnMainThread, [](const CommandRequest& r) {
                           return CommandResult(CommandOutput::json(Json{{"from", r.window}}));
                       }});
        registry_.add(
            {"greet", {{"name", ArgType::String}}, Runs::OnMainThread, [](const CommandRequest& r) {
                 return CommandResult(
                     CommandOutput::json("hello " + r.args["name"].get<std::string>()));
             }});
    }

    // The callback writes to a local, so the answer has to arrive before `request` returns. If it
    // doesn't, the expectation fails and an empty response is returned, which lets the test go on
    // without reading an empty optional.
    PageResponse send(PageRequest request) {
        std::optional<PageResponse> response;
        bridge_.request(std::move(request), [&](PageResponse r) { response = std::move(r); });
        EXPECT_TRUE(response.has_value());
        return response.value_or(PageResponse{});
    }

    // A JSON command as a page sends it.
    PageResponse call(const std::string& window, const std::string& name, const std::string& body) {
        return send({window, "POST", "/__command/" + name, "application/json",
                     Bytes(body.begin(), body.end())});
    }

    TestExecutor executor_;
    CommandRegistry registry_;
    Bridge bridge_;
};

// Names are compared exactly, case included, and the first match wins. A missing header gives
// nullopt, which stays distinct from a header with an empty value.
std::optional<std::string> header(const PageResponse& response, const std::string& name) {
    for (const auto& [key, value] : response.headers) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

// The code travels beside the message, never inside it: the body holds the plain text, and a
// failure without a code sends no such header at all.
TEST_F(BridgeTest, AFailureWithACodeCarriesItInAHeader) {
    registry_.add({"fails", {}, Runs::OnMainThread, [](const CommandRequest&) {
                       return CommandResult(
                           fail("Database error: database or disk is full", "disk_full"));
                   }});
    registry_.add({"fails_plainly", {}, Runs::OnMainThread, [](const CommandRequest&) {
                       return CommandResult(fail("No display found"));
                   }});
    const auto coded = call("overlay", "fails", "{}");
    EXPECT_EQ(coded.status, 422);
    EXPECT_EQ(coded.body, "Database error: database or disk is full");
    EXPECT_EQ(header(coded, kErrorCodeHeader), "disk_full");
    const auto plain = call("overlay", "fails_plainly", "{}");
    EXPECT_EQ(plain.status, 422);
    EXPECT_EQ(header(plain, kErrorCodeHeader), std::nullopt);
}

// The policy goes with the HTML page and not with the script. A POST to a file that exists is a
// 405, so the method is judged apart from whether the path is found.
TEST_F(BridgeTest, ServesBundleFilesWithThePolicyOnPages) {
    const auto index = send({"engine", "GET", "/", "", {}});
    EXPECT_EQ(index.status, 200);
    EXPECT_EQ(index.body, "<html></html>");
    EXPECT_EQ(header(index, "Content-Security-Policy"), "default-src 'self'");

    const auto script = send({"main", "GET", "/assets/main.js", "", {}});
    EXPECT_EQ(script.status, 200);
    EXPECT_EQ(script.contentType, "text/javascript; charset=utf-8");
    EXPECT_FALSE(header(script, "Content-Security-Policy"));

    EXPECT_EQ(send({"main", "GET", "/missing.js", "", {}}).status, 404);
    EXPECT_EQ(send({"main", "POST", "/index.html", "", {}}).status, 405);
}

// An empty window label is refused just like an unknown one, for files as well as commands. The
// reply to "panel" also shows that the handler sees the label of the window that sent the request.
TEST_F(BridgeTest, OnlyTheSixWindowsReachCommandsAndFiles) {
    EXPECT_EQ(send({"", "GET", "/index.html", "", {}}).status, 403);
    EXPECT_EQ(send({"intruder", "POST", "/__command/app_info", "", {}}).status, 403);
    const auto refused = call("", "app_info", "{}");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, "This window may not use Vellumkite's commands");
    const auto allowed = call("panel", "app_info", "{}");
    EXPECT_EQ(allowed.status, 200);
    EXPECT_EQ(allowed.body, R"({"from":"panel"})");
}

TEST_F(BridgeTest, CarriesJsonArgumentsAndCheckedFailures) {
    const auto hello = call("main", "greet", R"({"name":"Ada"})");
    EXPECT_EQ(hello.status, 200);
    EXPECT_EQ(hello.contentType, "application/json");
    EXPECT_EQ(hello.body, R"("hello Ada")");

    struct Case {
        const char* body;
        const char* message;
    };
    // An empty body counts as an object without arguments, so it fails on the missing name, not on
    // its shape. Text that can't be parsed gets the same message as an array.
    const Case cases[] = {
        {R"({"name":3})", "command greet: argument \"name\" must be a string"},
        {"", "command greet: missing argument \"name\""},
        {"[1,2]", "command greet: the arguments must be an object"},
        {"{not json", "command greet: the arguments must be an object"},
    };
    for (const auto& c : cases) {
        const auto refused = call("main", "greet", c.body);
        EXPECT_EQ(refused.status, 422) << c.body;
        EXPECT_EQ(refused.body, c.message) << c.body;
    }
}

TEST_F(BridgeTest, CarriesRawBytesBothWaysAndFailuresAsText) {
    // The zero byte would cut short a body handled as a C string, and 0x89 and 255 are not valid
    // UTF-8 here, so the echo matches only if bytes and length pass through untouched.
    const Bytes png = {0x89, 'P', 'N', 'G', 0, 255};
    const auto echoed = send({"documents", "POST", "/__command/echo_bytes", "image/png", png});
    EXPECT_EQ(echoed.status, 200);
    EXPECT_EQ(echoed.contentType, "image/png");
    EXPECT_EQ(echoed.body, std::string(png.begin(), png.end()));

    const auto json = send({"documents", "POST", "/__command/app_info", "", {}});
    EXPECT_EQ(json.status, 200);
    EXPECT_EQ(json.body, R"({"from":"documents"})");

    // An unknown command is a failed command, hence 422 and not the 404 of a missing file.
    const auto unknown = send({"documents", "POST", "/__command/nope", "", {}});
    EXPECT_EQ(unknown.status, 422);
    EXPECT_EQ(unknown.body, "unknown command \"nope\"");
    EXPECT_EQ(send({"documents", "GET", "/__command/app_info", "", {}}).status, 405);
}

TEST_F(BridgeTest, RawChannelAnswersTextThatIsNotUtf8WithReplacements) {
    // Recognised text can hold bytes that are not UTF-8; they must not end the process.
    registry_.add({"read_bad_text", {}, Runs::OnMainThread, [](const CommandRequest&) {
                       return CommandResult(
                           CommandOutput::json(Json{{"text", std::string("caf\xe9 \xff!")}}));
                   }});

    const auto response = send({"documents", "POST", "/__command/read_bad_text", "", {}});

    EXPECT_EQ(response.status, 200);
    // Each bad byte becomes U+FFFD, written EF BF BD in UTF-8. 0xE9 opens a three-byte sequence,
    // but a space follows, so only 0xE9 is replaced and the space is kept.
    EXPECT_EQ(response.body, "{\"text\":\"caf\xef\xbf\xbd \xef\xbf\xbd!\"}");
}

TEST_F(BridgeTest, AJsonBodyIsNeverTakenForRawBytes) {
    const auto result = call("documents", "echo_bytes", "{}");
    EXPECT_EQ(result.status, 422);
    EXPECT_EQ(result.body, "Expected raw bytes");
}

TEST(PageAddress, AcceptsOnlyTheBundleOrigin) {
    EXPECT_TRUE(isBundleUrl("app://localhost/index.html#/engine"));
    EXPECT_FALSE(isBundleUrl("app://localhost.example/index.html"));
    EXPECT_FALSE(isBundleUrl("app://localhost"));
    EXPECT_FALSE(isBundleUrl("https://localhost/index.html"));
    EXPECT_EQ(bundleUrl("index.html#/engine"), "app://localhost/index.html#/engine");
}

TEST(ContentPolicy, ConnectsOnlyToItselfUnlessConfigured) {
    const auto plain = contentSecurityPolicy({});
    EXPECT_NE(plain.find("default-src 'self'"), std::string::npos);
    EXPECT_NE(plain.find("script-src 'self' 'wasm-unsafe-eval'"), std::string::npos);
    // The substring runs to the end of the policy, so this also requires connect-src to be the
    // last directive, with nothing after its sources.
    EXPECT_EQ(plain.substr(plain.find("connect-src")), "connect-src 'self' app:");
    const auto configured = contentSecurityPolicy({{"https://example.org"}});
    EXPECT_EQ(configured.substr(configured.find("connect-src")),
              "connect-src 'self' app: https://example.org");
}

}  // namespace
}  // namespace vk
