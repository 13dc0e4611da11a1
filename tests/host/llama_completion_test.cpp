// The real llama-completion, built beside the executable, on a tiny random-weights model:
// its answers are nonsense, but they prove the command line, the files, the schema
// constraint, the exit code and the clean-up with the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/json.h"
#include "llm/llama_runner.h"
#include "llm/model_folder.h"
#include "model_test_support.h"
#include "ocr_test_support.h"

namespace vk {
namespace {

using testing::answerOf;

const std::vector<std::string> kArgs{
    "--temp",      "0",          "-s",  "1",       "-n",
    "48",          "-c",         "512", "-no-cnv", "--no-display-prompt",
    "--simple-io", "--no-warmup"};

constexpr const char* kSchema = R"({
  "type": "object",
  "properties": {
    "kind": {"type": "string", "enum": ["heading", "paragraph", "list"]},
    "lines": {"type": "array", "items": {"type": "integer", "enum": [0, 1, 2]},
              "minItems": 1, "maxItems": 3}
  },
  "required": ["kind", "lines"],
  "additionalProperties": false
})";

class LlamaCompletionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (program_.empty() || !std::filesystem::exists(program_)) {
            GTEST_SKIP() << "llama-completion was not built (configure with -DVELLUMKITE_LLAMA=ON)";
        }
        if (!std::filesystem::exists(tinyModel_)) {
            GTEST_SKIP() << "the tiny test model is missing: " << tinyModel_
                         << " (set VELLUMKITE_TINY_MODEL when configuring)";
        }
    }

    // Installs `bytes` as a verified model and returns a runner for it.
    LlamaRunner install(const std::string& bytes) {
        const Manifest manifest = testing::testManifest(bytes);
        const auto models = folder_.path() / "models";
        const ModelFiles files = modelFiles(models, manifest);
        testing::writeFile(files.model, bytes);
        testing::writeFile(files.marker, manifest.sha256);
        LlamaRunnerSetup setup{
            manifest, models, llamaFolder(),
            [this](const char*) -> std::optional<std::string> { return program_.string(); }};
        setup.prefixFolder = statesFolder();
        return LlamaRunner(std::move(setup));
    }

    Result<std::string> runOn(const std::string& bytes) {
        return install(bytes).run(LlamaRequest{
            "Group these lines into one block.\n0: Title\n1: Some text\n", kSchema, kArgs});
    }

    std::filesystem::path llamaFolder() const { return folder_.path() / "cache" / "llama"; }
    std::filesystem::path statesFolder() const {
        return folder_.path() / "cache" / "llama-prefixes";
    }
    bool noFilesLeft() const {
        return !std::filesystem::exists(llamaFolder()) || std::filesystem::is_empty(llamaFolder());
    }

    std::filesystem::path program_ = VELLUMKITE_LLAMA_PROGRAM;
    const std::filesystem::path tinyModel_ = VELLUMKITE_TINY_MODEL;
    testing::TempFolder folder_;
};

TEST_F(LlamaCompletionTest, AnswersJsonThatObeysTheSchema) {
    auto output = runOn(testing::readFile(tinyModel_));

    ASSERT_TRUE(output) << output.error();
    std::string text = output.value();
    if (const auto end = text.rfind("[end of text]"); end != std::string::npos) {
        text.erase(end);
    }
    const Json answer = Json::parse(text, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << output.value();
    EXPECT_EQ(answer.size(), 2u) << output.value();
    const auto kind = answer.value("kind", std::string());
    EXPECT_TRUE(kind == "heading" || kind == "paragraph" || kind == "list") << output.value();
    ASSERT_TRUE(answer["lines"].is_array());
    EXPECT_GE(answer["lines"].size(), 1u);
    EXPECT_LE(answer["lines"].size(), 3u);
    for (const auto& line : answer["lines"]) {
        EXPECT_TRUE(line.is_number_integer() && line.get<int>() >= 0 && line.get<int>() <= 2);
    }
    EXPECT_TRUE(noFilesLeft());
}

TEST_F(LlamaCompletionTest, AnswersFromASavedPrefixStateAsFromTheWholePrompt) {
    const LlamaRunner runner = install(testing::readFile(tinyModel_));
    std::string shared;
    for (int i = 0; i < 8; ++i) {
        shared +=
            "Group the numbered lines into blocks: headings, paragraphs and lists. "
            "Answer with JSON only.\n";
    }
    std::optional<std::filesystem::file_time_type> made;
    for (const char* lines :
         {"0: Title\n1: Some text\n2: More text\n", "0: Shopping\n1: - eggs\n2: - milk\n"}) {
        const std::string prompt = shared + lines;

        auto cold = runner.run(LlamaRequest{prompt, kSchema, kArgs});
        auto warm = runner.run(
            LlamaRequest{prompt, kSchema, kArgs, static_cast<std::int64_t>(shared.size())});

        ASSERT_TRUE(cold) << cold.error();
        ASSERT_TRUE(warm) << warm.error();
        EXPECT_EQ(answerOf(warm.value()), answerOf(cold.value())) << lines;
        // One state, made by the first request and used, unchanged, by the second: a state
        // the program had failed on would have been discarded.
        std::vector<std::filesystem::path> states;
        for (const auto& entry : std::filesystem::directory_iterator(statesFolder())) {
            if (entry.path().extension() == ".state") {
                states.push_back(entry.path());
            }
        }
        ASSERT_EQ(states.size(), 1u);
        EXPECT_EQ(made.value_or(std::filesystem::last_write_time(states[0])),
                  std::filesystem::last_write_time(states[0]));
        made = std::filesystem::last_write_time(states[0]);
    }
    EXPECT_TRUE(noFilesLeft());
}

#ifdef VELLUMKITE_LLAMA_LIBRARIES
// Installed, the program sits in a folder of its own with the libraries listed beside it,
// and the host is started from anywhere: it must load its CPU backend from its own folder.
TEST_F(LlamaCompletionTest, RunsFromAFolderHoldingOnlyItAndItsListedLibraries) {
    const auto installed = folder_.path() / "libexec";
    std::filesystem::create_directories(installed);
    std::filesystem::copy_file(program_, installed / program_.filename());
    std::string_view libraries = VELLUMKITE_LLAMA_LIBRARIES;
    while (!libraries.empty()) {
        const auto cut = std::min(libraries.find(':'), libraries.size());
        const std::filesystem::path library(libraries.substr(0, cut));
        std::filesystem::copy_file(library, installed / library.filename());
        libraries.remove_prefix(std::min(cut + 1, libraries.size()));
    }
    program_ = installed / program_.filename();

    auto output = runOn(testing::readFile(tinyModel_));

    ASSERT_TRUE(output) << output.error();
    EXPECT_TRUE(Json::parse(answerOf(output.value()), nullptr, false).is_object())
        << output.value();
}
#endif

TEST_F(LlamaCompletionTest, AFileThatIsNoModelStopsTheRuntime) {
    auto output = runOn("this is not a GGUF file");

    ASSERT_FALSE(output);
    EXPECT_EQ(output.error().rfind("The model runtime stopped: ", 0), 0u) << output.error();
    // The reason is the program's own last line on standard error. llama-completion writes
    // its log from a thread of its own, which an early exit sometimes ends before it wrote
    // anything, so the reason may be empty; when there is one it is one line.
    const std::string reason =
        output.error().substr(std::string("The model runtime stopped: ").size());
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_TRUE(noFilesLeft());
}

}  // namespace
}  // namespace vk
