// The model runner with a stand-in inference program (tests/fakes/fake-llama-completion)
// that records what it was given and answers what each test scripts in its prompt.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include "base/json.h"
#include "llm/llama_args.h"
#include "llm/llama_runner.h"
#include "llm/model_folder.h"
#include "model_test_support.h"
#include "ocr_test_support.h"
#include "process_test_support.h"
#include "test_names.h"

namespace vk {
namespace {

using namespace std::chrono_literals;

// Four flags with a value, then four bare switches: twelve strings in all. run() passes them
// unless a test gives its own, and the last row of the argument table sends the whole list through
// the flag check, so a flag that stops being allowed fails there by name.
const std::vector<std::string> kProductArgs{
    "--temp",      "0",          "-s",   "1",       "-n",
    "2048",        "-c",         "8192", "-no-cnv", "--no-display-prompt",
    "--simple-io", "--no-warmup"};

using testing::processGone;
using testing::readPids;

class LlamaRunnerTest : public ::testing::Test {
  protected:
    // Tests begin with an installed model. The body runs after folder_ and manifest_ have been
    // initialised, which arrangeModel() relies on.
    LlamaRunnerTest() { arrangeModel(true); }

    // Wipes the models folder first, so a test can call it again to replace what the constructor
    // arranged. Ready means the model file plus a marker holding the manifest's digest; otherwise
    // there is only a part holding the first three bytes of "weights".
    void arrangeModel(bool ready) {
        const ModelFiles files = modelFiles(models(), manifest_);
        std::filesystem::remove_all(models());
        if (ready) {
            testing::writeFile(files.model, "weights");
            testing::writeFile(files.marker, manifest_.sha256);
        } else {
            testing::writeFile(files.part, "wei");
        }
    }

    std::filesystem::path models() const { return folder_.path() / "models"; }
    std::filesystem::path llamaFolder() const { return folder_.path() / "cache" / "llama"; }
    std::filesystem::path scratch(const char* name) const { return folder_.path() / name; }

    // Counts the entries directly inside the runner's folder. A missing folder counts as empty,
    // because constructing a directory_iterator on it would throw; tests that need to know the
    // folder was not even created check exists() themselves.
    std::size_t filesLeft() const {
        if (!std::filesystem::exists(llamaFolder())) {
            return 0;
        }
        const std::filesystem::directory_iterator files(llamaFolder());
        return static_cast<std::size_t>(
            std::distance(files, std::filesystem::directory_iterator()));
    }

    // Builds a runner whose environment lookup is a lambda, so the process's own variables are not
    // consulted through it. The lambda keeps a copy of the program path, since the runner uses it
    // after this function has returned.
    LlamaRunner runner(std::chrono::milliseconds deadline = 60s,
                       std::string program = VELLUMKITE_FAKE_LLAMA) const {
        return LlamaRunner(
            LlamaRunnerSetup{manifest_, models(), llamaFolder(),
                             [program](const char* name) -> std::optional<std::string> {
                                 // The string_view makes this a comparison of characters; name
                                 // alone is only a pointer.
                                 if (std::string_view(name) == kLlamaBinVariable) {
                                     return program;
                                 }
                                 return std::nullopt;
                             },
                             deadline});
    }

    Result<std::string> run(const Json& script, std::vector<std::string> args = kProductArgs,
                            std::chrono::milliseconds deadline = 60s) const {
        return runner(deadline).run(LlamaRequest{script.dump(), R"({"type":"object"})", args});
    }

    testing::TempFolder folder_;
    // The same text arrangeModel() writes as the model, so the digest in the marker belongs to the
    // bytes in the model file.
    Manifest manifest_ = testing::testManifest("weights");
};

TEST_F(LlamaRunnerTest, RunsTheProgramOnTheFilesAndReturnsItsOutput) {
    const auto record = scratch("record.json");
    const Json script{{"record", record.string()}, {"stdout", "{\"a\": 1}\n[end of text]\n\n"}};

    auto output = run(script);

    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output.value(), "{\"a\": 1}\n[end of text]\n\n");  // untrimmed
    const Json seen = Json::parse(testing::readFile(record));
    const auto argv = seen["argv"].get<std::vector<std::string>>();
    // Six strings come first: -m, -f and -jf, each followed by a path. The request's twelve flags
    // follow, then the load arguments.
    ASSERT_EQ(argv.size(), 6 + kProductArgs.size() + kLlamaLoadArgs.size());
    EXPECT_EQ(argv[0], "-m");
    EXPECT_EQ(argv[1], modelFiles(models(), manifest_).model.string());
    EXPECT_EQ(argv[2], "-f");
    EXPECT_EQ(argv[4], "-jf");
    // Order matters here: the caller's flags come before the runner's own load arguments, and the
    // comparison covers everything from index 6 to the end, so an extra argument fails too.
    std::vector<std::string> flags = kProductArgs;
    flags.insert(flags.end(), kLlamaLoadArgs.begin(), kLlamaLoadArgs.end());
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 6, argv.end()), flags);
    // The program runs in its own folder, never where the host was started: it loads
    // libraries from its working directory.
    EXPECT_TRUE(std::filesystem::equivalent(
        seen["cwd"].get<std::string>(), std::filesystem::path(VELLUMKITE_FAKE_LLAMA).parent_path()))
        << seen["cwd"];

    // The process id of the host, here the test itself, and not that of the program it starts.
    const std::string pid = std::to_string(::getpid());
    std::smatch prompt;
    std::smatch schema;
    // Match results hold iterators into the matched string, so these copies have to live as long
    // as prompt and schema are read.
    const std::string promptPath = argv[3];
    const std::string schemaPath = argv[5];
    ASSERT_TRUE(std::regex_match(promptPath, prompt, std::regex(".*/prompt-(\\d+)-(\\d+)\\.txt")));
    ASSERT_TRUE(std::regex_match(schemaPath, schema, std::regex(".*/schema-(\\d+)-(\\d+)\\.json")));
    EXPECT_EQ(std::filesystem::path(promptPath).parent_path(), llamaFolder());
    EXPECT_EQ(prompt[1], pid);
    EXPECT_EQ(schema[1], pid);
    // The second number is shared by the files of one run, which ties a prompt to its schema.
    EXPECT_EQ(prompt[2], schema[2]);

    EXPECT_EQ(seen["prompt"], script.dump());
    EXPECT_EQ(seen["schema"], R"({"type":"object"})");
    EXPECT_EQ(seen["stdin"], "");
    // Collects the OpenMP variables set in this process. Only the number of entries is compared
    // with what the program saw: with one of the three set here, one must arrive, and a variable
    // added on the way would make the counts differ.
    Json hostOmp = Json::object();
    for (const char* name : {"OMP_NUM_THREADS", "OMP_THREAD_LIMIT", "OMP_MAX_ACTIVE_LEVELS"}) {
        if (const char* value = std::getenv(name)) {
            hostOmp[name] = value;
        }
    }
    EXPECT_EQ(seen["omp"].size(), hostOmp.size()) << seen["omp"].dump();
    EXPECT_EQ(filesLeft(), 0u);

    // The next run has files of its own.
    ASSERT_TRUE(run(script));
    // The second run writes to the same record file, so its paths replace the first ones there;
    // promptPath still holds the earlier name.
    const auto next = Json::parse(testing::readFile(record))["argv"][3].get<std::string>();
    EXPECT_NE(next, promptPath);
    EXPECT_EQ(filesLeft(), 0u);
}

TEST_F(LlamaRunnerTest, ADraftTravelsInAThirdFileNamedAfterTheSchema) {
    const auto record = scratch("record.json");
    const Json script{{"record", record.string()}, {"echoDraft", true}};
    // The newline and the two-byte character check that the draft arrives byte for byte, without
    // trimming or re-encoding.
    const std::string draft = "{\"lines\":[{\"id\":0,\"tag\":\"p\"}]}\n\xC3\xA9";

    // A text, an empty text and no draft at all. An empty draft is still a draft: it gets its
    // option and its file.
    for (const std::optional<std::string>& given :
         {std::optional<std::string>(draft), std::optional<std::string>(""),
          std::optional<std::string>()}) {
        auto output = runner().run(
            LlamaRequest{script.dump(), R"({"type":"object"})", kProductArgs, std::nullopt, given});

        ASSERT_TRUE(output) << output.error();
        // The empty and the absent draft both give an empty output here, so the argument checks
        // below are what tells them apart.
        EXPECT_EQ(output.value(), given.value_or(""));
        const Json seen = Json::parse(testing::readFile(record));
        const auto argv = seen["argv"].get<std::vector<std::string>>();
        if (!given) {
            // No draft, no option: the plain command line, as every program has it.
            EXPECT_EQ(std::find(argv.begin(), argv.end(), kLlamaDraftOption), argv.end());
            EXPECT_TRUE(seen["draft"].is_null());
            continue;
        }
        ASSERT_GE(argv.size(), 8u);
        EXPECT_EQ(argv[6], kLlamaDraftOption);
        std::smatch schema;
        std::smatch drafted;
        // Process id and run number are captured as one group, so a single comparison below covers
        // both.
        ASSERT_TRUE(std::regex_match(argv[5], schema, std::regex(".*/schema-(\\d+-\\d+)\\.json")));
        ASSERT_TRUE(std::regex_match(argv[7], drafted, std::regex(".*/draft-(\\d+-\\d+)\\.txt")));
        EXPECT_EQ(drafted[1], schema[1]);
        EXPECT_EQ(std::filesystem::path(argv[7]).parent_path(), llamaFolder());
        EXPECT_EQ(seen["draft"], *given);
        // The draft option and its path take indexes 6 and 7, which moves the request's flags from
        // 6 to 8.
        EXPECT_EQ(
            std::vector<std::string>(argv.begin() + 8, argv.begin() + 8 + kProductArgs.size()),
            kProductArgs);
        EXPECT_EQ(filesLeft(), 0u);
    }
}

TEST_F(LlamaRunnerTest, ADraftBeyondItsLimitIsRefusedBeforeAnyFile) {
    const auto record = scratch("record.json");
    // The prompt asks for a record, so a missing record shows that the program was not started.
    // The fixture does not create the runner's folder either, so its absence shows that no file
    // was written. One byte over the limit is refused; exactly the limit is accepted below.
    auto output =
        runner().run(LlamaRequest{Json{{"record", record.string()}}.dump(), "{}", kProductArgs,
                                  std::nullopt, std::string(kLlamaDraftMaxBytes + 1, 'x')});

    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "command run_llama: argument \"draft\" must be at most " +
                                  std::to_string(kLlamaDraftMaxBytes) + " bytes long");
    EXPECT_FALSE(std::filesystem::exists(record));
    EXPECT_FALSE(std::filesystem::exists(llamaFolder()));
    // At the limit it runs.
    EXPECT_TRUE(
        runner().run(LlamaRequest{Json{{"record", record.string()}}.dump(), "{}", kProductArgs,
                                  std::nullopt, std::string(kLlamaDraftMaxBytes, 'x')}));
}

// One row of the argument table: the flags of a request and the exact error expected for them.
struct ArgsCase {
    std::vector<std::string> args;
    const char* error;  // nullptr: accepted
};

// GoogleTest finds this overload by argument type and uses it in failure messages. The quotes keep
// an empty argument or a leading space visible.
void PrintTo(const ArgsCase& c, std::ostream* os) {
    *os << "{";
    for (const auto& arg : c.args) {
        *os << " \"" << arg << "\"";
    }
    *os << " } " << (c.error ? c.error : "accepted");
}

// "Accepts_Temp_0_7" or "Refuses_Temp": the verdict, then the arguments' words.
std::string argsCaseName(const ::testing::TestParamInfo<ArgsCase>& c) {
    std::string name = c.param.error ? "Refuses" : "Accepts";
    for (const auto& arg : c.param.args) {
        name += "_" + testing::wordsName(arg);
    }
    // Test names must be unique within a suite, and different arguments can reduce to the same
    // words, so the row's index is added: the first row ends in "_0".
    return name + "_" + std::to_string(c.index);
}

// Builds on the fixture with the installed model, so a refusal here comes from the arguments and
// not from a missing model.
class LlamaArgsTable : public LlamaRunnerTest, public ::testing::WithParamInterface<ArgsCase> {};

TEST_P(LlamaArgsTable, OnlyAllowedFlagsWithNumbersReachTheProgram) {
    const ArgsCase& c = GetParam();
    const auto record = scratch("record.json");

    auto output = run(Json{{"record", record.string()}}, c.args);

    if (c.error == nullptr) {
        ASSERT_TRUE(output) << output.error();
        // The record shows that the program really ran, not only that the check let the flags
        // pass.
        EXPECT_TRUE(std::filesystem::exists(record));
    } else {
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(), c.error);
        EXPECT_FALSE(std::filesystem::exists(record)) << "the program was started";
        EXPECT_FALSE(std::filesystem::exists(llamaFolder())) << "files were written";
    }
}

// Arguments are judged from left to right and the first problem is reported: in "--bad --temp"
// that is the unknown flag, not the missing value. Whatever follows a flag that takes a value is
// read as its value, so "-n --no-warmup" fails as a number although the switch is allowed. The
// number format is narrower than strtod's: hexadecimal, leading spaces and "nan(1)" are refused,
// while signs, "5.", "+.5", exponents and the plain infinity and nan words pass in any case shown.
INSTANTIATE_TEST_SUITE_P(
    LlamaArgs, LlamaArgsTable,
    ::testing::Values(
        ArgsCase{{"--temp"}, "A flag is missing its value"},
        ArgsCase{{"-no-cnv", "-n"}, "A flag is missing its value"},
        ArgsCase{{"--temp", "warm"}, "Flag value warm is not a number"},
        ArgsCase{{"--temp", "0", "--gpu-layers", "99"}, "Flag --gpu-layers is not allowed"},
        ArgsCase{{"--bad", "--temp"}, "Flag --bad is not allowed"},
        ArgsCase{{"-m", "/elsewhere/model.gguf"}, "Flag -m is not allowed"},
        ArgsCase{{"-f", "prompt.txt"}, "Flag -f is not allowed"},
        ArgsCase{{"hello"}, "Flag hello is not allowed"},
        ArgsCase{{"-n", "--no-warmup"}, "Flag value --no-warmup is not a number"},
        ArgsCase{{"-s", "0x10"}, "Flag value 0x10 is not a number"},
        ArgsCase{{"-s", "1e"}, "Flag value 1e is not a number"},
        ArgsCase{{"-s", ""}, "Flag value  is not a number"},
        ArgsCase{{"-s", " 1"}, "Flag value  1 is not a number"},
        ArgsCase{{"-s", "1.2.3"}, "Flag value 1.2.3 is not a number"},
        ArgsCase{{"-s", "nan(1)"}, "Flag value nan(1) is not a number"},
        ArgsCase{{"-s", "."}, "Flag value . is not a number"}, ArgsCase{{"-s", "-1"}, nullptr},
        ArgsCase{{"--temp", "1e-3", "-c", "5.", "-n", "+.5"}, nullptr},
        ArgsCase{{"-s", "INF", "--temp", "nan", "-n", "-Infinity"}, nullptr},
        // Saved prompt states are the host's to choose.
        ArgsCase{{"--prompt-cache", "/tmp/state"}, "Flag --prompt-cache is not allowed"},
        ArgsCase{{"-n", "8", "--prompt-cache-ro"}, "Flag --prompt-cache-ro is not allowed"},
        ArgsCase{{}, nullptr}, ArgsCase{kProductArgs, nullptr}),
    argsCaseName);

TEST_F(LlamaRunnerTest, ModelNotReadyStopsBeforeAnyFile) {
    // Replaces the installed model from the constructor with an unfinished part.
    arrangeModel(false);
    const auto record = scratch("record.json");

    auto output = run(Json{{"record", record.string()}});

    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "The on-device model is not installed yet.");
    // The model is checked before the runner creates its folder, so a refusal leaves nothing to
    // clean up.
    EXPECT_FALSE(std::filesystem::exists(llamaFolder()));
    EXPECT_FALSE(std::filesystem::exists(record));
}

// One way for the program to fail. The caller sees only message; the exit code or signal must
// appear in the log.
struct StoppedCase {
    Json script;
    const char* message;
    const char* logged;  // how the program ended, in the log rather than the message
};

void PrintTo(const StoppedCase& c, std::ostream* os) {
    *os << c.script.dump();
}

class LlamaStoppedTable : public LlamaRunnerTest,
                          public ::testing::WithParamInterface<StoppedCase> {};

TEST_P(LlamaStoppedTable, AFailedRunNamesTheLastErrorLineAndLogsHowItEnded) {
    const StoppedCase& c = GetParam();

    ::testing::internal::CaptureStderr();
    auto output = run(c.script);
    // Ends the capture before the first assertion, so a failing ASSERT cannot return with standard
    // error still redirected.
    const std::string log = ::testing::internal::GetCapturedStderr();

    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), c.message);
    // A substring search, so the log may hold other text around the expected words.
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(filesLeft(), 0u);
}

// Only the last line of standard error reaches the message, and anything on standard output is
// dropped. "warning\n\n" ends in an empty line, so the message stops after the colon just as it
// does for a program that printed nothing.
INSTANTIATE_TEST_SUITE_P(
    LlamaStopped, LlamaStoppedTable,
    ::testing::Values(
        StoppedCase{Json{{"stderr", "loading the model\r\nfailed to load the model\r\n"},
                         {"stdout", "partial"},
                         {"exit", 1}},
                    "The model runtime stopped: failed to load the model", "exited with code 1"},
        StoppedCase{Json{{"exit", 3}}, "The model runtime stopped: ", "exited with code 3"},
        StoppedCase{Json{{"stderr", "warning\n\n"}, {"exit", 1}},
                    "The model runtime stopped: ", "exited with code 1"},
        StoppedCase{Json{{"stderr", "out of memory\n"}, {"signal", SIGTERM}},
                    "The model runtime stopped: out of memory", "ended by signal 15 (SIGTERM)"},
        StoppedCase{Json{{"signal", SIGKILL}},
                    "The model runtime stopped: ", "ended by signal 9 (SIGKILL)"}),
    [](const ::testing::TestParamInfo<StoppedCase>& c) {
        // Two rows share "exited with code 1", so the words alone would give a duplicate test
        // name; the index separates them.
        return testing::wordsName(c.param.logged) + "_" + std::to_string(c.index);
    });

// The program sleeps for 120 seconds against a deadline of 3, so only the deadline can end the run
// in time. Its child has to go with it.
TEST_F(LlamaRunnerTest, DeadlineKillsTheProgramAndItsChildren) {
    const auto pidfile = scratch("pids");

    auto output = run(Json{{"child", true}, {"pidfile", pidfile.string()}, {"sleep", 120}}, {}, 3s);

    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "Structuring took too long and was stopped.");
    EXPECT_EQ(filesLeft(), 0u);
    const auto pids = readPids(pidfile);
    // Checked before the loop: with an empty pid file the loop would pass without looking at any
    // process.
    ASSERT_EQ(pids.size(), 2u);
    for (pid_t pid : pids) {
        EXPECT_TRUE(processGone(pid)) << pid;
    }
}

// The child inherits the program's output pipes and keeps them open, so waiting for end of file
// would last as long as the child. The run has to follow the program's exit instead, return what
// was printed and then end the child.
TEST_F(LlamaRunnerTest, AChildHoldingTheOutputsDoesNotHoldTheRun) {
    const auto pidfile = scratch("pids");

    // The deadline is far off: the run must end when the program does.
    auto output =
        run(Json{{"child", true}, {"pidfile", pidfile.string()}, {"stdout", "done"}}, {}, 170s);

    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output.value(), "done");
    const auto pids = readPids(pidfile);
    ASSERT_EQ(pids.size(), 2u);
    EXPECT_TRUE(processGone(pids[1])) << "the child outlived the run";
    EXPECT_EQ(filesLeft(), 0u);
}

TEST_F(LlamaRunnerTest, OutputIsDecodedAsUtf8WithReplacement) {
    // The bytes are given in hex because JSON text cannot carry invalid UTF-8. They are "{",
    // e-acute, a stray FF, "}" and the first two bytes of a three-byte sequence; the stray byte
    // and the cut-off sequence become one replacement character each.
    auto output = run(Json{{"stdoutHex", "7bc3a9ff7de282"}});

    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output.value(), "{\xC3\xA9\xEF\xBF\xBD}\xEF\xBF\xBD");
}

TEST_F(LlamaRunnerTest, AProgramThatCannotStartLeavesNoFiles) {
    // The path lies in the test's own temporary folder, where nothing creates it, so starting
    // fails with the system's "no such file" text.
    auto output = runner(60s, (folder_.path() / "no-such-program").string())
                      .run(LlamaRequest{"{}", "{}", {}});

    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "cannot start the model runtime: No such file or directory");
    EXPECT_EQ(filesLeft(), 0u);
}

TEST(LlamaText, LastLineOfStandardError) {
    // One line ending, LF or CRLF, is taken off the end and the rest after the previous newline is
    // the answer. "first\n\n" thus gives an empty line, not "first".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"first\nsecond\n", "second"},
        {"first\nsecond", "second"},
        {"first\r\nsecond\r\n", "second"},
        {"first\n\n", ""},
        {"only", "only"},
        {"", ""},
        {"\n", ""},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(lastLine(text), line) << text;
    }
}

TEST(LlamaText, InvalidUtf8BecomesReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    // The literals are split because "b" and "a" are hex digits and would be read as part of the
    // escape before them. The number of replacements follows how far a sequence could still be
    // valid: E2 82 is a proper beginning and counts once, while C0, ED A0 and F4 90 can begin
    // nothing valid, so each of their bytes is replaced separately.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"a\xFF"
         "b",
         "a" + r + "b"},
        {"\xE2\x82", r},  // cut-off sequence: one replacement
        {"\xE2\x82"
         "a",
         r + "a"},
        {"\xC0\xAF", r + r},                  // overlong form
        {"\xED\xA0\x80", r + r + r},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(utf8WithReplacement(bytes), text);
    }
}

TEST(LlamaText, Utf16CodeUnitsBecomeUtf8Bytes) {
    // e-acute (2 bytes), euro (3), a face beyond U+FFFF (4 bytes, a surrogate pair), a lone
    // invalid byte (one U+FFFD, so one unit), then "z".
    const std::string text = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFz";
    // 1 + 1 + 2 + 1 + 1: only the face takes two units.
    EXPECT_EQ(utf16Length(text), 6u);
    // Offsets count the original bytes, not the repaired text: unit 5 lies at byte 2 + 3 + 4 + 1 =
    // 10, because the invalid byte is one byte long here although its replacement would take
    // three. Unit 6 is the end of the text and still valid; 3 would split the surrogate pair.
    const std::vector<std::pair<std::uint64_t, std::optional<std::size_t>>> cases{
        {0, 0}, {1, 2},  {2, 5},  {3, std::nullopt},  // between the halves of the pair
        {4, 9}, {5, 10}, {6, 11}, {7, std::nullopt},  // past the end
    };
    for (const auto& [units, bytes] : cases) {
        EXPECT_EQ(utf8BytesOfUtf16Units(text, units), bytes) << units;
    }
}

}  // namespace
}  // namespace vk
