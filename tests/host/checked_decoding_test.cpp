// Checked decoding in the real llama-completion on the tiny random-weights model: whatever the
// draft (the true answer, pieces of it, changed copies, noise, nothing), the program's output
// is byte for byte the one plain greedy decoding gives, with a schema, without one and from a
// saved prefix state; and the host's run with a draft reaches the program with the draft's
// file.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "llm/child_process.h"
#include "llm/llama_runner.h"
#include "llm/model_folder.h"
#include "model_test_support.h"
#include "ocr_test_support.h"

namespace vk {
namespace {

using testing::answerOf;

using namespace std::chrono_literals;

// The tiny model has 32,000 tokens and no chat template; -t 2 keeps a run short on a busy
// machine (the decoding is the same with any thread count).
const std::vector<std::string> kFlags{
    "--temp",      "0",           "-s",   "1",       "-n",
    "40",          "-c",          "1024", "-no-cnv", "--no-display-prompt",
    "--simple-io", "--no-warmup", "-t",   "2"};

constexpr const char* kSchema = R"({
  "type": "object",
  "properties": {
    "kind": {"type": "string", "enum": ["heading", "paragraph", "list"]},
    "lines": {"type": "array", "items": {"type": "integer", "enum": [0, 1, 2, 3]},
              "minItems": 1, "maxItems": 4}
  },
  "required": ["kind", "lines"],
  "additionalProperties": false
})";

struct Counts {
    int drafted = -1;
    int accepted = -1;
};

// The program's closing count of drafted and accepted tokens; -1 each when it has none.
Counts countsOf(const std::string& err) {
    static const std::regex line("checked decoding: drafted = (\\d+) tokens, accepted = (\\d+)");
    std::smatch found;
    if (!std::regex_search(err, found, line)) {
        return {};
    }
    return {std::stoi(found[1]), std::stoi(found[2])};
}

// Drafts of every kind, from a seeded generator: the answer itself and twice over, cut short
// anywhere, changed in a few places, random runs of the answer's own pieces, and noise.
std::vector<std::string> draftsFor(const std::string& answer, unsigned seed) {
    std::mt19937 random(seed);
    const auto below = [&](std::size_t n) {
        return n == 0 ? std::size_t{0}
                      : std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const std::vector<std::string> pieces{"{",        "}",         "[",           "]",
                                          ",",        ":",         " ",           "\"",
                                          "\"kind\"", "\"lines\"", "\"heading\"", "\"paragraph\"",
                                          "list",     "0",         "1",           "2",
                                          "3",        "\n",        "kind",        "par"};
    std::vector<std::string> drafts{"", answer, answer + answer};
    for (int i = 0; i < 3; ++i) {
        drafts.push_back(answer.substr(0, below(answer.size() + 1)));
    }
    for (int i = 0; i < 3; ++i) {
        std::string changed = answer;
        for (int edits = 1 + static_cast<int>(below(3)); edits > 0 && !changed.empty(); --edits) {
            const std::size_t at = below(changed.size());
            switch (below(3)) {
                case 0:
                    changed[at] = pieces[below(pieces.size())][0];
                    break;
                case 1:
                    changed.insert(at, pieces[below(pieces.size())]);
                    break;
                default:
                    changed.erase(at, 1 + below(4));
                    break;
            }
        }
        drafts.push_back(changed);
    }
    for (int i = 0; i < 2; ++i) {
        std::string run;
        for (std::size_t n = 1 + below(40); n > 0; --n) {
            run += pieces[below(pieces.size())];
        }
        drafts.push_back(run);
    }
    std::string noise;
    for (std::size_t n = 1 + below(120); n > 0; --n) {
        noise += static_cast<char>(1 + below(255));  // any byte but NUL, invalid UTF-8 too
    }
    drafts.push_back(noise);
    return drafts;
}

class CheckedDecodingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (program_.empty() || !std::filesystem::exists(program_)) {
            GTEST_SKIP() << "llama-completion was not built (configure with -DVELLUMKITE_LLAMA=ON)";
        }
        if (!std::filesystem::exists(tinyModel_)) {
            GTEST_SKIP() << "the tiny test model is missing: " << tinyModel_;
        }
        testing::writeFile(prompt_, prompt);
        testing::writeFile(schema_, kSchema);
    }

    struct Run {
        std::string out;  // standard output, all of it
        std::string answer;
        std::string err;
    };

    // One run of the program on the prompt file: with the schema file or none, a draft
    // file or none, and further arguments.
    Run run(bool withSchema, const std::optional<std::string>& draft,
            std::vector<std::string> more = {}) {
        std::vector<std::string> args{"-m", tinyModel_.string(), "-f", prompt_.string()};
        if (withSchema) {
            args.insert(args.end(), {"-jf", schema_.string()});
        }
        if (draft) {
            testing::writeFile(draft_, *draft);
            args.insert(args.end(), {kLlamaDraftOption, draft_.string()});
        }
        args.insert(args.end(), kFlags.begin(), kFlags.end());
        args.insert(args.end(), more.begin(), more.end());
        const ProcessResult ran = runProcess(
            program_, args, std::chrono::steady_clock::now() + 120s, program_.parent_path());
        EXPECT_EQ(ran.kind, ProcessResult::Kind::Exited) << ran.error;
        EXPECT_EQ(ran.exitCode, 0) << lastLine(ran.err);
        return {ran.out, answerOf(ran.out), ran.err};
    }

    // Every draft gives the plain answer; the true answer as its draft is mostly accepted.
    void expectPlainAnswerForEveryDraft(bool withSchema, const std::vector<std::string>& more,
                                        unsigned seed) {
        const Run plain = run(withSchema, std::nullopt, more);
        ASSERT_FALSE(plain.answer.empty()) << plain.err;
        EXPECT_EQ(countsOf(plain.err).drafted, -1) << "plain decoding counts no drafts";
        for (const std::string& draft : draftsFor(plain.answer, seed)) {
            const Run checked = run(withSchema, draft, more);
            // Byte for byte, end marker included. On a difference, the program's near ties
            // (logged on standard error) tell why.
            EXPECT_EQ(checked.out, plain.out)
                << "draft: " << ::testing::PrintToString(draft) << "\n"
                << checked.err;
            const Counts counts = countsOf(checked.err);
            EXPECT_GE(counts.accepted, 0) << checked.err;
            EXPECT_LE(counts.accepted, counts.drafted);
            if (draft == plain.answer) {
                EXPECT_GT(counts.accepted, 0) << "the answer itself as the draft: " << checked.err;
            }
        }
    }

    const std::string prompt =
        "Group these lines into one block.\n0: Title\n1: Some text\n2: More text\n";
    std::filesystem::path program_ = VELLUMKITE_LLAMA_PROGRAM;
    const std::filesystem::path tinyModel_ = VELLUMKITE_TINY_MODEL;
    testing::TempFolder folder_;
    const std::filesystem::path prompt_ = folder_.path() / "prompt.txt";
    const std::filesystem::path schema_ = folder_.path() / "schema.json";
    const std::filesystem::path draft_ = folder_.path() / "draft.txt";
};

TEST_F(CheckedDecodingTest, AnyDraftGivesThePlainAnswerUnderASchema) {
    expectPlainAnswerForEveryDraft(true, {}, 1);
}

TEST_F(CheckedDecodingTest, AnyDraftGivesThePlainAnswerWithoutASchema) {
    expectPlainAnswerForEveryDraft(false, {}, 2);
}

TEST_F(CheckedDecodingTest, AnyDraftGivesThePlainAnswerFromASavedPrefixState) {
    // The state of the prompt's first line, saved as the host saves one: the prefix alone,
    // one token generated.
    const auto state = folder_.path() / "prefix.state";
    const std::string whole = prompt;
    testing::writeFile(prompt_, whole.substr(0, whole.find('\n') + 1));
    (void)run(true, std::nullopt, {"-n", "1", "--prompt-cache", state.string()});
    ASSERT_TRUE(std::filesystem::exists(state));
    testing::writeFile(prompt_, whole);

    expectPlainAnswerForEveryDraft(true, {"--prompt-cache", state.string(), "--prompt-cache-ro"},
                                   3);
}

TEST_F(CheckedDecodingTest, AnUnreadableDraftFileStopsTheProgram) {
    std::vector<std::string> args{"-m",
                                  tinyModel_.string(),
                                  "-f",
                                  prompt_.string(),
                                  kLlamaDraftOption,
                                  (folder_.path() / "missing.txt").string()};
    args.insert(args.end(), kFlags.begin(), kFlags.end());
    const ProcessResult ran =
        runProcess(program_, args, std::chrono::steady_clock::now() + 120s, program_.parent_path());

    ASSERT_EQ(ran.kind, ProcessResult::Kind::Exited) << ran.error;
    EXPECT_NE(ran.exitCode, 0);
    EXPECT_EQ(ran.out, "");
}

// The host's run with a draft, on the real program: the same answer as without one.
TEST_F(CheckedDecodingTest, TheRunnersDraftReachesTheProgram) {
    const std::string bytes = testing::readFile(tinyModel_);
    const Manifest manifest = testing::testManifest(bytes);
    const auto models = folder_.path() / "models";
    const ModelFiles files = modelFiles(models, manifest);
    testing::writeFile(files.model, bytes);
    testing::writeFile(files.marker, manifest.sha256);
    const LlamaRunner runner(LlamaRunnerSetup{
        manifest, models, folder_.path() / "llama",
        [this](const char*) -> std::optional<std::string> { return program_.string(); }});
    const std::vector<std::string> args(kFlags.begin(), kFlags.end() - 2);  // no -t

    auto plain = runner.run(LlamaRequest{prompt, kSchema, args});
    ASSERT_TRUE(plain) << plain.error();
    auto checked =
        runner.run(LlamaRequest{prompt, kSchema, args, std::nullopt, answerOf(plain.value())});
    ASSERT_TRUE(checked) << checked.error();

    EXPECT_EQ(checked.value(), plain.value());
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path() / "llama"));
}

}  // namespace
}  // namespace vk
