// Saved prompt-prefix states with the stand-in inference program: a prompt here is the
// shared prefix (a JSON object naming its family and the file where the program notes each
// run) followed by the request's own script, and the program saves and loads states the way
// llama-completion's --prompt-cache does (see tests/fakes/fake-llama-completion).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "base/json.h"
#include "llm/llama_runner.h"
#include "llm/model_folder.h"
#include "model_test_support.h"
#include "ocr_test_support.h"
#include "test_names.h"

namespace vk {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::vector<std::string> kArgs{"--temp", "0", "-s", "1", "-n", "64", "-c", "8192", "-no-cnv"};

// The request's flags as the program gets them: the host adds its load flags.
std::vector<std::string> programFlags() {
    std::vector<std::string> flags = kArgs;
    // The load flags come after the request's own flags; the checks on argv compare this order
    // exactly.
    flags.insert(flags.end(), kLlamaLoadArgs.begin(), kLlamaLoadArgs.end());
    return flags;
}

// What one run of the program saw.
struct ProgramRun {
    std::vector<std::string> argv;
    std::string prompt;
    Json loaded;  // characters it reused from a state; null without one

    // A run with the cache flag but not the read-only one may write the state file, so it counts
    // as the making run. With both flags the run only starts from a state that is already there.
    bool makesState() const { return cacheFlag() && !readOnly(); }
    bool fromState() const { return cacheFlag() && readOnly(); }
    bool cacheFlag() const { return std::ranges::find(argv, "--prompt-cache") != argv.end(); }
    bool readOnly() const { return std::ranges::find(argv, "--prompt-cache-ro") != argv.end(); }
    // The path is the argument right after the flag. Call this only when cacheFlag() is true:
    // without the flag, find returns end() and stepping past it is undefined.
    std::string stateFile() const { return *(std::ranges::find(argv, "--prompt-cache") + 1); }
};

class LlamaPrefixTest : public ::testing::Test {
  protected:
    LlamaPrefixTest() {
        const ModelFiles files = modelFiles(models(), manifest_);
        // These bytes have to stay the same text that manifest_ is built from, and the marker
        // holds that manifest's hash, so that the model, its marker and the manifest agree.
        testing::writeFile(files.model, "weights");
        testing::writeFile(files.marker, manifest_.sha256);
    }

    fs::path models() const { return folder_.path() / "models"; }
    fs::path llamaFolder() const { return folder_.path() / "cache" / "llama"; }
    fs::path statesFolder() const { return folder_.path() / "cache" / "llama-prefixes"; }
    fs::path runsFile() const { return folder_.path() / "runs.jsonl"; }

    // Keys in `more` are added to the prefix object and replace equal ones. The making run is
    // given only the prefix, so an option put here reaches that run too, while one put in the
    // request's own script reaches only the runs that get the whole prompt. The closing newline
    // belongs to the prefix and is counted in its length.
    std::string prefix(const std::string& family, const Json& more = Json::object()) const {
        Json object{{"family", family}, {"runs", runsFile().string()}};
        object.update(more);
        return object.dump() + "\n";
    }

    LlamaRunner runner(std::uintmax_t limit = kPrefixStatesLimit,
                       std::chrono::milliseconds deadline = 60s) const {
        // The lookup answers every variable name with the program's path. It holds a copy of
        // program_, so a test that changes program_ affects the runners made after that, not one
        // already made.
        LlamaRunnerSetup setup{manifest_, models(), llamaFolder(),
                               [program = program_](const char*) -> std::optional<std::string> {
                                   return program.string();
                               },
                               deadline};
        setup.prefixFolder = statesFolder();
        setup.prefixLimit = limit;
        return LlamaRunner(std::move(setup));
    }

    // The prompt is `shared` then `own`; `shared` is declared as its prefix (all ASCII
    // here, so its length in UTF-16 code units is its size).
    Result<std::string> run(const std::string& shared, const Json& own,
                            std::uintmax_t limit = kPrefixStatesLimit,
                            std::chrono::milliseconds deadline = 60s) const {
        LlamaRequest request{shared + own.dump(), "{}", kArgs};
        request.prefixLength = static_cast<std::int64_t>(shared.size());
        // Each request gets a new runner, so a state can be reused only through what lies in the
        // states folder, as after a restart of the host.
        return runner(limit, deadline).run(request);
    }

    // Reads the notes of every run since the test began, one JSON object to a line, in the order
    // they were written. Counts therefore add up over several requests in one test. If the program
    // never started there is no file, and the result is empty.
    std::vector<ProgramRun> runs() const {
        std::vector<ProgramRun> seen;
        std::ifstream in(runsFile());
        for (std::string line; std::getline(in, line);) {
            const Json run = Json::parse(line);
            seen.push_back(ProgramRun{run["argv"].get<std::vector<std::string>>(),
                                      run["prompt"].get<std::string>(), run["loaded"]});
        }
        return seen;
    }

    // Every file in the states folder but its lock, by name.
    std::vector<std::string> stateFolderFiles() const {
        std::vector<std::string> names;
        if (fs::exists(statesFolder())) {
            for (const auto& entry : fs::directory_iterator(statesFolder())) {
                if (entry.path().filename() != ".lock") {
                    names.push_back(entry.path().filename().string());
                }
            }
        }
        // A directory is listed in no particular order; sorting makes two listings comparable with
        // ==, also for states(), which keeps this order.
        std::ranges::sort(names);
        return names;
    }

    std::vector<fs::path> states() const {
        std::vector<fs::path> found;
        for (const auto& name : stateFolderFiles()) {
            if (name.ends_with(".state")) {
                found.push_back(statesFolder() / name);
            }
        }
        return found;
    }

    // The family whose prefix a state holds.
    static std::string familyOf(const fs::path& state) {
        // Two parses are needed: the state file is a JSON object, and its "fakeState" is a string
        // that holds the prefix, which is JSON itself. The prefix's closing newline is white space
        // to the parser.
        const Json saved = Json::parse(testing::readFile(state));
        return Json::parse(saved["fakeState"].get<std::string>())["family"];
    }

    // A folder that was never created counts as empty, so this also holds for requests refused
    // before any file was written.
    bool noRunFilesLeft() const {
        return !fs::exists(llamaFolder()) || fs::is_empty(llamaFolder());
    }

    testing::TempFolder folder_;
    // Members are initialised before the constructor body runs, which already uses folder_ and
    // manifest_ to install the model.
    Manifest manifest_ = testing::testManifest("weights");
    // Not const: tests about a changed program point this at a copy of their own before they ask
    // for a runner.
    fs::path program_ = VELLUMKITE_FAKE_LLAMA;
};

TEST_F(LlamaPrefixTest, MakesTheStateOnceFromThePrefixAloneAndStartsLaterRunsFromIt) {
    const std::string shared = prefix("structure");

    auto first = run(shared, Json{{"stdout", "one"}});

    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first.value(), "one");
    auto seen = runs();
    // One request, two runs: the first makes the state, the second answers from it.
    ASSERT_EQ(seen.size(), 2u);
    // The state is made from the prefix alone, so the request's own text is never saved,
    // and under a temporary name, so a run that dies leaves nothing that looks finished.
    EXPECT_TRUE(seen[0].makesState());
    EXPECT_EQ(seen[0].prompt, shared);
    // The making run ends in four arguments: "-n", "1", "--prompt-cache" and the file to write.
    // The range stops before that last one, whose temporary name is not known here. One token is
    // enough, since only the evaluated prefix is wanted from this run, not an answer.
    EXPECT_EQ(std::vector<std::string>(seen[0].argv.end() - 4, seen[0].argv.end() - 1),
              (std::vector<std::string>{"-n", "1", "--prompt-cache"}));
    const auto placed = states();
    ASSERT_EQ(placed.size(), 1u);
    // The temporary file lies in the states folder itself, so giving it its final name is a rename
    // within one directory.
    EXPECT_EQ(fs::path(seen[0].stateFile()).parent_path(), statesFolder());
    EXPECT_NE(seen[0].stateFile(), placed[0].string());
    // The request itself: the plain command line, then the state, read only.
    EXPECT_TRUE(seen[1].fromState());
    EXPECT_EQ(seen[1].stateFile(), placed[0].string());
    // Six arguments come before the flags and three cache arguments after them. What is left must
    // equal the flags of a run without a state, so using a state changes nothing else on the
    // command line.
    EXPECT_EQ(std::vector<std::string>(seen[1].argv.begin() + 6, seen[1].argv.end() - 3),
              programFlags());
    EXPECT_EQ(
        std::vector<std::string>(seen[1].argv.end() - 3, seen[1].argv.end()),
        (std::vector<std::string>{"--prompt-cache", placed[0].string(), "--prompt-cache-ro"}));
    // The reused count equals the full prefix length, so none of the shared text was evaluated
    // again.
    EXPECT_EQ(seen[1].loaded, shared.size());
    EXPECT_EQ(stateFolderFiles().size(), 2u);  // the state and its record, nothing else
    EXPECT_TRUE(noRunFilesLeft());

    struct stat before {};
    ASSERT_EQ(::stat(placed[0].c_str(), &before), 0);
    auto second = run(shared, Json{{"stdout", "two"}});

    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second.value(), "two");
    seen = runs();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].fromState());
    EXPECT_EQ(seen[2].stateFile(), placed[0].string());
    EXPECT_EQ(seen[2].loaded, shared.size());
    struct stat after {};
    ASSERT_EQ(::stat(placed[0].c_str(), &after), 0);
    // An unchanged inode shows that the file was not replaced by a new one under the same name;
    // the unchanged modification time below shows that it was not rewritten in place either.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_TRUE(noRunFilesLeft());
}

TEST_F(LlamaPrefixTest, WithoutAPrefixLengthNothingIsSaved) {
    // A missing length and a length of 0 both mean that no prefix is declared, so each request
    // costs a single plain run.
    for (const std::optional<std::int64_t> length :
         {std::optional<std::int64_t>(), std::optional<std::int64_t>(0)}) {
        LlamaRequest request{prefix("plain") + R"({"stdout": "ok"})", "{}", kArgs, length};
        auto output = runner().run(request);
        ASSERT_TRUE(output) << output.error();
        EXPECT_EQ(output.value(), "ok");
    }
    const auto seen = runs();
    ASSERT_EQ(seen.size(), 2u);
    for (const ProgramRun& r : seen) {
        EXPECT_FALSE(r.cacheFlag());
        // Six leading arguments plus the flags is the whole command line; an extra argument of any
        // kind would change the count.
        EXPECT_EQ(r.argv.size(), 6 + programFlags().size());
    }
    EXPECT_TRUE(stateFolderFiles().empty());
}

TEST_F(LlamaPrefixTest, TwoPrefixesKeepAStateEach) {
    // The families alternate, so a folder that held just the latest state would have to make one
    // for every request. With a state kept for each, four requests take two making runs and four
    // answering runs, six in all.
    for (const char* family : {"structure", "secrets", "structure", "secrets"}) {
        ASSERT_TRUE(run(prefix(family), Json::object()));
    }

    const auto seen = runs();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(std::ranges::count_if(seen, &ProgramRun::makesState), 2);
    EXPECT_EQ(std::ranges::count_if(seen, &ProgramRun::fromState), 4);
    const auto placed = states();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_NE(familyOf(placed[0]), familyOf(placed[1]));
}

TEST_F(LlamaPrefixTest, ANewProgramMakesItsOwnStateAndTheOldOneGoes) {
    const std::string shared = prefix("structure");
    ASSERT_TRUE(run(shared, Json::object()));
    const auto old = states();
    ASSERT_EQ(old.size(), 1u);
    // Another build of the program: the same command line, other contents.
    program_ = folder_.path() / "llama-completion";
    fs::copy_file(VELLUMKITE_FAKE_LLAMA, program_);
    // The added line changes the program's contents. The stream is a temporary and closes at the
    // end of the statement, so the program is complete before it is run.
    std::ofstream(program_, std::ios::app) << "# another build\n";

    ASSERT_TRUE(run(shared, Json::object()));

    const auto seen = runs();
    // Two runs from the first request and two from this one: the old state was not used, although
    // prefix and flags are the same.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[2].makesState());
    EXPECT_TRUE(seen[3].fromState());
    const auto now = states();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], old[0]);
    // One state and one record: the old program's record went together with its state.
    EXPECT_EQ(stateFolderFiles().size(), 2u);
}

TEST_F(LlamaPrefixTest, ANewRuntimeLibraryBesideTheSameProgramMakesItsOwnState) {
    program_ = folder_.path() / "bin" / "llama-completion";
    fs::create_directories(program_.parent_path());
    fs::copy_file(VELLUMKITE_FAKE_LLAMA, program_);
    // Written beside the copied program, because a state depends on the runtime library there as
    // well as on the program file.
    std::ofstream(program_.parent_path() / "libllama.so.0") << "runtime 1";
    const std::string shared = prefix("structure");
    ASSERT_TRUE(run(shared, Json::object()));
    const auto first = states();
    ASSERT_EQ(first.size(), 1u);

    // A file that is no library changes nothing: the state is used.
    std::ofstream(program_.parent_path() / "README") << "notes";
    ASSERT_TRUE(run(shared, Json::object()));
    EXPECT_EQ(states(), first);
    // Two runs for the first request and one for this one, which found its state still valid.
    ASSERT_EQ(runs().size(), 3u);
    EXPECT_TRUE(runs()[2].fromState());

    // The runtime upgraded under an unchanged program file: its state is made anew.
    std::ofstream(program_.parent_path() / "libllama.so.0") << "runtime 2";
    ASSERT_TRUE(run(shared, Json::object()));
    const auto seen = runs();
    // "runtime 1" and "runtime 2" have the same length, so the library's size alone would not
    // reveal the change. The state is made again, which adds two runs to the three before.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[3].makesState());
    const auto now = states();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], first[0]);
}

// One way to spoil a saved state. `apply` is given the paths of the state and of its record and
// changes the files on disk between two requests; `name` becomes part of the test's name.
struct Damage {
    const char* name;
    std::function<void(const fs::path& state, const fs::path& record)> apply;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Damage. Without it a failing case would be printed as raw bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

class LlamaPrefixDamage : public LlamaPrefixTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(LlamaPrefixDamage, ADamagedStateIsNotUsedButMadeAgain) {
    const std::string shared = prefix("structure");
    ASSERT_TRUE(run(shared, Json::object()));
    ASSERT_EQ(states().size(), 1u);
    const fs::path state = states()[0];
    // The record has the state's name with the extension .json. The path is copied first because
    // replace_extension changes the object it is called on.
    GetParam().apply(state, fs::path(state).replace_extension(".json"));

    auto output = run(shared, Json{{"stdout", "fresh"}});

    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output.value(), "fresh");
    auto seen = runs();
    // Two runs before the damage, then a new making run and the answer from the new state. Had the
    // damaged state been tried first, there would be a further run.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[2].makesState());
    EXPECT_TRUE(seen[3].fromState());
    EXPECT_EQ(seen[3].loaded, shared.size());
    // ... and the new one is trusted again.
    ASSERT_TRUE(run(shared, Json::object()));
    seen = runs();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_TRUE(seen[4].fromState());
    // Making the state again replaces the damaged pair and does not add a second one beside it.
    EXPECT_EQ(stateFolderFiles().size(), 2u) << ::testing::PrintToString(stateFolderFiles());
}

// The fake program would fail on most of these, but a state of the real program that is
// damaged inside can load and give a wrong answer: none may reach the program.
INSTANTIATE_TEST_SUITE_P(
    LlamaPrefix, LlamaPrefixDamage,
    ::testing::Values(Damage{"truncated state",
                             [](const fs::path& state, const fs::path&) {
                                 // The file no longer has the size in its record.
                                 fs::resize_file(state, fs::file_size(state) / 2);
                             }},
                      Damage{"garbage state of the same size",
                             [](const fs::path& state, const fs::path&) {
                                 // The size still matches the record here, so comparing sizes is
                                 // not enough to reject this state.
                                 testing::writeFile(state, std::string(fs::file_size(state), 'x'));
                             }},
                      Damage{"state of another prefix",
                             [](const fs::path& state, const fs::path&) {
                                 // Same size, loadable, but not what the record vouches for.
                                 std::string text = testing::readFile(state);
                                 // Turns "structure" into "Structure": one byte differs, the size
                                 // stays and the file still parses.
                                 text[text.find("structure")] = 'S';
                                 testing::writeFile(state, text);
                             }},
                      Damage{"state missing",
                             [](const fs::path& state, const fs::path&) { fs::remove(state); }},
                      Damage{"record missing",
                             [](const fs::path&, const fs::path& record) { fs::remove(record); }},
                      Damage{"record not json",
                             [](const fs::path&, const fs::path& record) {
                                 // Ends in the middle of the object, as a record would whose
                                 // writing was cut short. It has to count as no record and must
                                 // not fail the request.
                                 testing::writeFile(record, "{\"size\": ");
                             }},
                      Damage{"record of another program",
                             [](const fs::path&, const fs::path& record) {
                                 Json r = Json::parse(testing::readFile(record));
                                 // The record still parses and the state is whole; only the
                                 // program it names does not match.
                                 r["program"] = std::string(64, '0');
                                 testing::writeFile(record, r.dump());
                             }},
                      Damage{"record with another size",
                             [](const fs::path&, const fs::path& record) {
                                 Json r = Json::parse(testing::readFile(record));
                                 // Off by one in the record while the state itself is intact: the
                                 // two must agree, whichever of them is wrong.
                                 r["size"] = r["size"].get<std::uint64_t>() + 1;
                                 testing::writeFile(record, r.dump());
                             }},
                      Damage{"state replaced by a link",
                             [](const fs::path& state, const fs::path&) {
                                 const fs::path elsewhere =
                                     state.parent_path().parent_path() / "elsewhere";
                                 // The link leads to the very same bytes, so size and contents
                                 // would pass when read through it; what must be noticed is that
                                 // the state is a link. The target lies outside the states folder
                                 // and so does not count among its files.
                                 fs::rename(state, elsewhere);
                                 fs::create_symlink(elsewhere, state);
                             }}),
    [](const ::testing::TestParamInfo<Damage>& c) { return testing::wordsName(c.param.name); });

TEST_F(LlamaPrefixTest, AFailureFromAStateDiscardsItAndRunsWithoutIt) {
    const std::string shared = prefix("structure");

    // "cacheFails" stands in the request's own script, which the making run never gets. The state
    // is therefore made normally, and the failure comes only when the request starts from it.
    auto output = run(shared, Json{{"cacheFails", "read"}, {"stdout", "answer"}});

    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output.value(), "answer");
    auto seen = runs();
    // The making run, the failed run from the state, and the same prompt again without a state.
    // The caller sees just the last result.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].makesState());
    EXPECT_TRUE(seen[1].fromState());
    EXPECT_FALSE(seen[2].cacheFlag());
    EXPECT_EQ(seen[2].prompt, seen[1].prompt);
    EXPECT_TRUE(states().empty());

    // When the run without it fails too, the message is the usual one.
    output = run(shared, Json{{"cacheFails", "read"}, {"stderr", "bad input\n"}, {"exit", 1}});

    ASSERT_FALSE(output);
    // The program wrote "bad input\n"; the message has the text without its newline, and says
    // nothing of the attempt from the state.
    EXPECT_EQ(output.error(), "The model runtime stopped: bad input");
    EXPECT_TRUE(states().empty());
    EXPECT_TRUE(noRunFilesLeft());
}

TEST_F(LlamaPrefixTest, AProgramThatCannotSaveAStateStillAnswers) {
    // Here "cacheFails" is in the prefix, so the making run itself meets it.
    const std::string shared = prefix("structure", Json{{"cacheFails", "write"}});

    auto output = run(shared, Json{{"stdout", "answer"}});

    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output.value(), "answer");
    const auto seen = runs();
    // A failed making run is not tried again. The request goes on as a plain run with no cache
    // flag, so it costs time but not the answer.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].makesState());
    EXPECT_FALSE(seen[1].cacheFlag());
    // Covers the temporary file too: a failed save leaves neither that nor a record.
    EXPECT_TRUE(stateFolderFiles().empty());
    EXPECT_TRUE(noRunFilesLeft());
}

TEST_F(LlamaPrefixTest, TheDeadlineCoversMakingTheStateAndLeavesNoHalfState) {
    // The program saves its state, then takes too long.
    const std::string shared = prefix("slow", Json{{"sleep", 120}});

    // The prefix makes the program sleep for 120 seconds and the deadline is 2, so time runs out
    // during the making run, before the request's own run begins.
    auto output = run(shared, Json::object(), kPrefixStatesLimit, 2s);

    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(), "Structuring took too long and was stopped.");
    // Only the making run was noted. Running out of time ends the request, unlike a failed save,
    // which is followed by a plain run; a second run would go past the deadline.
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_TRUE(runs()[0].makesState());
    EXPECT_TRUE(stateFolderFiles().empty());
    EXPECT_TRUE(noRunFilesLeft());
}

TEST_F(LlamaPrefixTest, TheLeastRecentlyUsedStatesGoWhenTheFolderIsFull) {
    ASSERT_TRUE(run(prefix("a"), Json::object()));
    ASSERT_TRUE(run(prefix("b"), Json::object()));
    // This request starts from a's existing state, and that must count as a use. The state's
    // modification time does not show it, since reuse leaves that file untouched.
    ASSERT_TRUE(run(prefix("a"), Json::object()));  // a is now used more recently than b
    std::uintmax_t total = 0;
    for (const auto& name : stateFolderFiles()) {
        total += fs::file_size(statesFolder() / name);
    }
    // The average size of a state together with its record, as both kinds of file are in the
    // total. If a pair takes 200 bytes, the total is 400 and the limit below is 500: two pairs
    // fit, three would need 600, so one has to go.
    const std::uintmax_t oneState = total / 2;

    // Room for two: the third drops b.
    ASSERT_TRUE(run(prefix("c"), Json::object(), total + oneState / 2));

    std::vector<std::string> families;
    for (const auto& state : states()) {
        families.push_back(familyOf(state));
    }
    // File names do not follow the order of the families, so the families are sorted before they
    // are compared.
    std::ranges::sort(families);
    EXPECT_EQ(families, (std::vector<std::string>{"a", "c"}));

    // A state larger than the limit alone is still kept for its request, and drops the rest.
    ASSERT_TRUE(run(prefix("d"), Json::object(), 1));
    ASSERT_EQ(states().size(), 1u);
    EXPECT_EQ(familyOf(states()[0]), "d");
    // The request did start from the state that is over the limit, so making room had not removed
    // it before it was used.
    EXPECT_TRUE(runs().back().fromState());
}

TEST_F(LlamaPrefixTest, TwoRequestsMakingTheSameStateAtOnceBothUseAWholeOne) {
    // Each making run takes a while, so the two overlap.
    const std::string shared = prefix("structure", Json{{"sleep", 0.5}});
    std::optional<Result<std::string>> other;
    // Each call to run() has its own runner, so the two requests meet only in the files on disk.
    // The thread refers to `shared` and `other`, which both have to outlive it.
    std::thread second([&] { other.emplace(run(shared, Json{{"stdout", "second"}})); });
    auto first = run(shared, Json{{"stdout", "first"}});
    // Comes before the first ASSERT, which can return from the test: destroying a thread that has
    // not been joined would end the whole program. `other` is read only after this point.
    second.join();

    ASSERT_TRUE(first) << first.error();
    ASSERT_TRUE(*other) << other->error();
    EXPECT_EQ(first.value(), "first");
    EXPECT_EQ(other->value(), "second");
    const auto seen = runs();
    ASSERT_EQ(seen.size(), 4u);
    // Neither request waits for the other's state; both make one, and both then answer from a
    // state.
    EXPECT_EQ(std::ranges::count_if(seen, &ProgramRun::makesState), 2);
    for (const ProgramRun& r : seen) {
        if (r.fromState()) {
            EXPECT_EQ(r.loaded, shared.size());
        }
    }
    EXPECT_EQ(std::ranges::count_if(seen, &ProgramRun::fromState), 2);
    // The two making runs end in a single state with its record, and no temporary file of either
    // is left over.
    EXPECT_EQ(stateFolderFiles().size(), 2u);

    ASSERT_TRUE(run(shared, Json::object()));
    EXPECT_TRUE(runs().back().fromState());
    // The later request adds one run, so the state that remained after the overlap is usable.
    EXPECT_EQ(runs().size(), 5u);
}

// Where a case cuts the prompt: its prefix holds characters of two and three UTF-8 bytes and
// one beyond U+FFFF (a surrogate pair, four bytes), so its bytes and code units differ.
enum class Cut { Negative, PastTheEnd, InsideThePair, Zero, AfterThePrefix, WholePrompt };
// What the runner should say to a length: take it, refuse it as outside the prompt, or refuse it
// because it would cut a character in two.
enum class Verdict { Accepted, OutOfRange, SplitsACharacter };

struct LengthCase {
    Cut cut;
    Verdict verdict;
};

std::string cutName(Cut cut) {
    // Indexed by the value of Cut, so the names must stay in the order of the enumerators; the
    // array of lengths in the test below depends on the same order.
    constexpr const char* kNames[] = {"negative", "past the end",     "inside the pair",
                                      "zero",     "after the prefix", "whole prompt"};
    return kNames[static_cast<int>(cut)];
}

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << cutName(c.cut);
}

class LlamaPrefixLength : public LlamaPrefixTest,
                          public ::testing::WithParamInterface<LengthCase> {};

TEST_P(LlamaPrefixLength, CountsUtf16CodeUnitsAndRefusesWhatIsNoPrefix) {
    const LengthCase& c = GetParam();
    // e-acute and the euro sign are one code unit each, the face two; the rest is ASCII.
    const std::string wide =
        Json{{"runs", runsFile().string()}, {"w", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}}.dump() +
        "\n";
    const std::string prompt = wide + R"({"stdout": "ok"})";
    // Bytes minus code units: the e-acute has 2 bytes for 1 unit, the euro sign 3 for 1 and the
    // face 4 for 2, which makes 1 + 2 + 2 = 5. The request's own script is ASCII, so the prefix
    // differs by the same 5.
    const auto units = static_cast<std::int64_t>(prompt.size()) - 5;
    const auto prefixUnits = static_cast<std::int64_t>(wide.size()) - 5;
    // Only the e-acute and the euro sign come before the face, so its byte position is 1 + 2 = 3
    // more than its position in code units.
    const auto pairStart = static_cast<std::int64_t>(wide.find("\xF0")) - 3;
    // The lengths in the order of Cut. -1 and units + 1 lie just outside the allowed range, while
    // 0 and units are its two ends. With the face at unit 40, pairStart + 1 is 41, between the
    // halves of the pair.
    const std::int64_t length = std::array<std::int64_t, 6>{
        -1, units + 1, pairStart + 1, 0, prefixUnits, units}[static_cast<int>(c.cut)];

    auto output = runner().run(LlamaRequest{prompt, "{}", kArgs, length});

    // The start shared by both refusals, compared word for word with what the runner returns.
    const std::string argument = "command run_llama: argument \"prefixLength\" ";
    if (c.verdict != Verdict::Accepted) {
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(),
                  argument + (c.verdict == Verdict::OutOfRange
                                  ? "must be from 0 to " + std::to_string(units) +
                                        ", the prompt's length in UTF-16 code units"
                                  : "ends inside a character (between the two halves of a "
                                    "surrogate pair)"));
        EXPECT_FALSE(fs::exists(runsFile())) << "the program was started";
        EXPECT_FALSE(fs::exists(llamaFolder())) << "files were written";
        // A refused length has no output or runs to look at, so the checks below are for accepted
        // lengths only.
        return;
    }
    ASSERT_TRUE(output) << output.error();
    EXPECT_EQ(output.value(), "ok");
    const auto seen = runs();
    ASSERT_FALSE(seen.empty());
    // Zero is accepted but declares no prefix, so the first run is already the request itself.
    if (c.cut == Cut::Zero) {
        EXPECT_FALSE(seen[0].cacheFlag());
    } else {
        EXPECT_TRUE(seen[0].makesState());
        // Shows that the length was converted from code units to bytes: used directly as a byte
        // count, it would end the prefix 5 bytes late or early. With the whole prompt as prefix,
        // the making run gets the request's own script as well.
        EXPECT_EQ(seen[0].prompt, c.cut == Cut::WholePrompt ? prompt : wide);
    }
}

INSTANTIATE_TEST_SUITE_P(LlamaPrefix, LlamaPrefixLength,
                         ::testing::Values(LengthCase{Cut::Negative, Verdict::OutOfRange},
                                           LengthCase{Cut::PastTheEnd, Verdict::OutOfRange},
                                           LengthCase{Cut::InsideThePair,
                                                      Verdict::SplitsACharacter},
                                           LengthCase{Cut::Zero, Verdict::Accepted},
                                           LengthCase{Cut::AfterThePrefix, Verdict::Accepted},
                                           LengthCase{Cut::WholePrompt, Verdict::Accepted}),
                         [](const ::testing::TestParamInfo<LengthCase>& c) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name, and names such as "past the end" contain spaces.
                             return testing::wordsName(cutName(c.param.cut));
                         });

}  // namespace
}  // namespace vk
