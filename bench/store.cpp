// The host's half of the captures store: the page's statements as sql:select and
// sql:execute commands through the command registry and the SQL store (one worker per
// window, a real database file in WAL mode), with the reply serialised the way the
// webview receives it. Given the file of the timeline list's statements that the UI half
// wrote, it times those too. Built and run by bench/store.sh.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lib/migrations.h"
#include "shell/sql_commands.h"
#include "shell/sql_database.h"
#include "shell/sql_store.h"

namespace {

using namespace vk;
using Clock = std::chrono::steady_clock;

// Plays the application's main loop for the benchmark. Work for the main thread waits in a locked
// queue until the thread driving the benchmark takes it out with runOne, so replies posted from
// worker threads are handled on that one thread.
class BenchExecutor final : public Executor {
  public:
    void runInBackground(Task task, Lane /*lane*/) override {
        // Every task gets a thread of its own whatever its lane, and nobody joins it; a result has
        // to come back through postToMain.
        std::thread(std::move(task)).detach();
    }
    void postToMain(Task task) override {
        {
            // The inner scope drops the lock before the notification, so a woken thread doesn't
            // run straight into a held mutex.
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
        }
        wake_.notify_all();
    }
    // Blocks until a task is queued, then runs exactly one. The wait's predicate covers a task
    // posted before the wait began as well as a spurious wake-up.
    void runOne() {
        Task next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty(); });
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs with the mutex released, because the task may itself call postToMain, which locks
        // the same non-recursive mutex.
        next();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
};

constexpr int kEntries = 10000;
// Split into 5 blocks of 40 words, ten to a line, which makes 4 lines a block and 20 an entry. The
// literal 20 and 5 in the filling insert must follow any change here.
constexpr int kWordsPerEntry = 200;

// Makes 2000 different words in a scattered but repeatable order: 10007 is prime and doesn't
// divide 7919, so no remainder repeats. Index 0 gives w0, 1 gives w7919 and 2 gives w5831 (15838 -
// 10007).
std::vector<std::string> vocabulary() {
    std::vector<std::string> words;
    for (int i = 0; i < 2000; ++i) {
        words.push_back("w" + std::to_string((i * 7919) % 10007));
    }
    return words;
}

// Paragraph blocks of ten words a line, with boxes, as the UI stores them.
struct Tree {
    // The text for the tree_json column: an array holding one part.
    std::string json;
    // The same words for plain_text: spaces join the lines of a block, and a blank line separates
    // blocks.
    std::string plain;
};

// Draws its words from the caller's generator, so each call advances it and the order of calls
// decides the text. Line ids run on across blocks, which keeps them unique within the part.
Tree makeTree(std::mt19937& rng, const std::vector<std::string>& vocab, int blocks,
              int wordsPerBlock) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Json blockList = Json::array();
    std::string plain;
    int lineId = 0;
    for (int b = 0; b < blocks; ++b) {
        Json lines = Json::array();
        std::string blockText;
        for (int w = 0; w < wordsPerBlock; w += 10) {
            std::string text;
            // The minimum lets the last line run short: 25 words would give lines of 10, 10 and 5.
            for (int k = w; k < std::min(w + 10, wordsPerBlock); ++k) {
                // Cubing skews the draw towards the front of the vocabulary, so that some words
                // are common and others rare. With 2000 words, r = 0.5 gives index 250, so half of
                // all draws land in the first 250. As r stays below 1, the index stays in range.
                const double r = unit(rng);
                const auto index =
                    static_cast<std::size_t>(r * r * r * static_cast<double>(vocab.size()));
                text += (text.empty() ? "" : " ") + vocab[index];
            }
            lines.push_back(
                {{"id", lineId},
                 {"text", text},
                 {"raw", text},
                 {"box", {{"x", 0.05}, {"y", lineId * 0.02}, {"w", 0.8}, {"h", 0.018}}}});
            ++lineId;
            blockText += (blockText.empty() ? "" : " ") + text;
        }
        blockList.push_back({{"type", "paragraph"}, {"lines", lines}});
        plain += (plain.empty() ? "" : "\n\n") + blockText;
    }
    // Each inner pair starts with a string, which is what makes the JSON library build objects
    // here instead of arrays.
    Json part = {{"blocks", blockList},
                 {"meta",
                  {{"wordCount", blocks * wordsPerBlock},
                   {"lineCount", lineId},
                   {"blockCount", blocks},
                   {"capturedAt", "2025-06-01T00:00:00.000Z"},
                   {"os", "windows"},
                   {"modelId", "qwen3-4b-instruct-2507"},
                   {"modelVersion", "q4_k_m-1"}}}};
    return {Json::array({part}).dump(), plain};
}

// Twelve placeholders in column order. Both the filling loop and the timed save bind their values
// by position, so a new column must be added in all three places.
const char* kInsert =
    "INSERT INTO captures (created_at, kind, format, word_count, line_count, block_count, os, "
    "model_id, model_version, plain_text, tree_json, source_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?)";

// Turns a count of minutes into a UTC timestamp; minute 61 ends in T01:01:00.000Z. The fixed width
// makes text order equal time order, which the searches' ORDER BY created_at relies on.
std::string isoTime(int minute) {
    const std::time_t seconds = 1704067200 + static_cast<std::time_t>(minute) * 60;
    char text[32];
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
    return text;
}

}  // namespace

// Fills a new database, then times commands against it. Returns 1 if the database can't be
// prepared; a command that fails later ends the process instead.
int runBench(const std::filesystem::path& file, const std::optional<Json>& listQueries) {
    // The fixed seed repeats the same entries from run to run, so timings can be compared.
    std::mt19937 rng(1);
    const auto vocab = vocabulary();
    {
        // This connection lives only in the enclosing block, so it is gone before the store below
        // opens the same file.
        auto opened = SqlConnection::open(file, std::chrono::milliseconds(5000));
        if (!opened || !opened.value().migrate(vellumkiteMigrations())) {
            std::fprintf(stderr, "could not prepare the database\n");
            return 1;
        }
        auto& db = opened.value();
        const auto start = Clock::now();
        (void)db.execute("BEGIN", Json::array());
        // One transaction holds all the inserts; committing each row separately would add 10,000
        // commits to the fill. The reported time also includes generating the text.
        for (int i = 0; i < kEntries; ++i) {
            const auto tree = makeTree(rng, vocab, 5, kWordsPerEntry / 5);
            (void)db.execute(kInsert, Json::array({isoTime(i), "capture", "plain", kWordsPerEntry,
                                                   20, 5, "windows", "qwen3-4b-instruct-2507",
                                                   "q4_k_m-1", tree.plain, tree.json, nullptr}));
        }
        (void)db.execute("COMMIT", Json::array());
        std::printf("filled %d entries of %d words in %.0f ms (%.1f MB file)\n", kEntries,
                    kWordsPerEntry,
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                    static_cast<double>(std::filesystem::file_size(file)) / 1e6);
    }

    // Declared before the registry that is given it, and therefore destroyed after it.
    BenchExecutor executor;
    CommandRegistry registry(executor);
    SqlStore store(file, vellumkiteMigrations());
    registerSqlCommands(registry, store);
    const std::string db(kDatabaseName);

    // One command as a page sends it; the reply serialised as the webview gets it.
    std::size_t replyBytes = 0;
    // Both reply figures are overwritten by each call, so the printed line describes the last
    // run's reply.
    std::size_t replyRows = 0;
    // Makes the asynchronous dispatch synchronous: it sends the command, then works through
    // main-thread tasks until the callback has stored a result.
    auto call = [&](const std::string& name, Json args) {
        std::optional<CommandResult> result;
        registry.dispatch(name, CommandRequest{"main", std::move(args), {}, {}},
                          [&](CommandResult r) { result.emplace(std::move(r)); });
        // Skipped if the callback already ran inside dispatch. Otherwise the answer must arrive
        // through a posted task, since runOne sleeps until there is one.
        while (!result) {
            executor.runOne();
        }
        if (!result->ok()) {
            std::fprintf(stderr, "%s failed: %s\n", name.c_str(), result->error().c_str());
            std::exit(1);
        }
        replyRows = result->value().value.is_array() ? result->value().value.size() : 0;
        // Serialising is part of the measured work. The replace handler substitutes invalid UTF-8,
        // where the default would throw.
        replyBytes =
            result->value().value.dump(-1, ' ', false, Json::error_handler_t::replace).size();
    };
    // The first run is a warm-up and isn't counted. The median is the element at half the count,
    // so 20 runs report the eleventh smallest. Needs at least one run.
    auto time = [&](const char* label, int runs, const auto& run) {
        run();
        std::vector<double> samples;
        for (int i = 0; i < runs; ++i) {
            const auto start = Clock::now();
            run();
            samples.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::sort(samples.begin(), samples.end());
        std::printf("%s: median %.1f ms over %d runs (reply %zu rows, %.1f kB)\n", label,
                    samples[samples.size() / 2], runs, replyRows,
                    static_cast<double>(replyBytes) / 1e3);
    };

    // Sent outside the timings, so the cost of loading doesn't fall into the first measurement.
    call("sql:load", {{"db", db}});
    const std::string search =
        "SELECT * FROM captures WHERE plain_text LIKE ? ESCAPE '\\' AND plain_text LIKE ? "
        "ESCAPE '\\' ORDER BY created_at DESC, id DESC LIMIT ?";
    // The leading wildcard keeps an ordinary index from narrowing the search. Words are only a
    // letter and digits, so nothing needs escaping.
    auto pattern = [](const std::string& word) { return "%" + word + "%"; };
    // Each of these words comes up about once in 3,000 to 3,500 draws, so only a few dozen entries
    // hold both. The limit of 500 is never reached and every row has to be examined.
    time("sql:select, two rare terms (full scan)", 20, [&] {
        call("sql:select", {{"db", db},
                            {"query", search},
                            {"values", {pattern(vocab[700]), pattern(vocab[900]), 500}}});
    });
    // The first two words are in nearly every entry, so the limit cuts the reply at 500 rows.
    time("sql:select, two common terms (500 rows)", 20, [&] {
        call("sql:select", {{"db", db},
                            {"query", search},
                            {"values", {pattern(vocab[0]), pattern(vocab[1]), 500}}});
    });
    if (listQueries) {
        const std::string list = (*listQueries)["twoTerms"].get<std::string>();
        const std::string newest = (*listQueries)["none"].get<std::string>();
        time("timeline list items, two rare terms (full scan)", 20, [&] {
            call("sql:select", {{"db", db},
                                {"query", list},
                                {"values", {pattern(vocab[700]), pattern(vocab[900]), 500}}});
        });
        time("timeline list items, two common terms (500 rows)", 20, [&] {
            call("sql:select", {{"db", db},
                                {"query", list},
                                {"values", {pattern(vocab[0]), pattern(vocab[1]), 500}}});
        });
        // Without search terms the statement binds only the limit.
        time("timeline list items, no search (500 newest)", 20, [&] {
            call("sql:select", {{"db", db}, {"query", newest}, {"values", {500}}});
        });
    }

    // Built once, outside the timing. 50 blocks of 20 words make 1000 words in 100 lines, the
    // counts bound below.
    const auto fifty = makeTree(rng, vocab, 50, 20);
    std::printf("50-block part: %zu bytes of tree_json\n", fifty.json.size());
    // Comes last because each run, the warm-up included, adds a row; the searches above see only
    // the filled entries.
    time("sql:execute, saving one part of 50 blocks", 50, [&] {
        call("sql:execute",
             {{"db", db},
              {"query", kInsert},
              {"values",
               {"2025-06-01T00:00:00.000Z", "capture", "plain", 1000, 100, 50, "windows",
                "qwen3-4b-instruct-2507", "q4_k_m-1", fifty.plain, fifty.json, nullptr}}});
    });
    return 0;
}

int main(int argc, char** argv) {
    // The timeline list's statements, as the UI half wrote them: {"twoTerms": ..., "none": ...}.
    std::optional<Json> listQueries;
    if (argc > 1) {
        std::ifstream in(argv[1]);
        // With exceptions off, a missing or malformed file gives a discarded value, which fails
        // the object test below and leads to the plain search.
        auto parsed = Json::parse(in, nullptr, false);
        // The object test must come first, as indexing an array or a number by key throws. A
        // missing key reads as null and fails the string test.
        if (parsed.is_object() && parsed["twoTerms"].is_string() && parsed["none"].is_string()) {
            listQueries = std::move(parsed);
        } else {
            std::fprintf(stderr, "no list statements in %s; timing the plain search only\n", argv[1]);
        }
    }
    // The process id keeps simultaneous runs out of each other's database.
    const auto folder =
        std::filesystem::temp_directory_path() / ("vk-store-bench-" + std::to_string(::getpid()));
    const int status = runBench(folder / "vellumkite.db", listQueries);
    std::error_code ignored;
    // By now runBench has destroyed its store. The error code keeps a failed removal from throwing
    // and losing the status.
    std::filesystem::remove_all(folder, ignored);
    return status;
}
