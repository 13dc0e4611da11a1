// The model download against a local HTTP server with scripted answers: the files left on
// disk, the progress reports, the waits asked for between attempts and the messages.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

#include "llm/model_download.h"
#include "llm/model_folder.h"
#include "llm/part_file.h"
#include "model_test_server.h"
#include "model_test_support.h"
#include "ocr_test_support.h"
#include "test_names.h"

namespace vk {
namespace {

using namespace std::chrono_literals;
using testing::Answer;
using testing::patternedBytes;
using testing::readFile;
using testing::writeFile;

// Large enough for two progress steps of 2,000,000 bytes with some left over: reports fall just
// past 2 and 4 million, and a third would need 6.
constexpr std::size_t kBodySize = 5'000'000;

class ModelDownloadTest : public ::testing::Test {
  protected:
    // The server is given body_, and manifest_ below takes both the body's digest and the server's
    // address, so the members have to stay declared in this order.
    ModelDownloadTest() : body_(patternedBytes(kBodySize)), server_(body_) {}

    std::filesystem::path models() const { return folder_.path() / "data" / "models"; }
    ModelFiles files() const { return modelFiles(models(), manifest_); }

    // Runs one download with a new downloader. Without a source it goes to the manifest's address,
    // which is the local server. progress_ and waits_ are not reset, so they add up over several
    // calls in one test.
    Result<ModelStatus> download(std::optional<std::string> source = std::nullopt,
                                 bool allowFileSources = false) {
        DownloadOptions options;
        options.source = std::move(source);
        options.onProgress = [this](const ModelProgress& p) { progress_.push_back(p); };
        // Records the pause instead of sleeping, so tests with three attempts do not wait seven
        // seconds.
        options.wait = [this](std::chrono::seconds pause) { waits_.push_back(pause.count()); };
        // Short, so that a stalled answer is given up within the test; the stalling row below
        // holds its connection for 8 seconds.
        options.stallLimit = 1s;
        options.allowFileSources = allowFileSources;
        return ModelDownloader(manifest_, models(), std::move(options)).download();
    }

    // Reads the state back from disk, independently of what download() returned.
    ModelState stateNow() const { return readModelStatus(models(), manifest_).value().state; }

    // The progress reports of the transfer alone, in order, without the closing phases.
    std::vector<ModelProgress> downloading() const {
        std::vector<ModelProgress> reports;
        for (const auto& p : progress_) {
            if (p.phase == ModelPhase::Downloading) {
                reports.push_back(p);
            }
        }
        return reports;
    }

    testing::TempFolder folder_;
    std::string body_;
    testing::TestHttpServer server_;
    Manifest manifest_ = testing::testManifest(body_, server_.url());
    std::vector<ModelProgress> progress_;
    std::vector<long> waits_;
};

TEST_F(ModelDownloadTest, InstallsTheVerifiedModelAndReportsProgress) {
    auto status = download();

    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(toJson(status.value()).dump(),
              R"({"state":"ready","id":"test-model","version":"t-1","size":5000000,"error":null})");
    EXPECT_EQ(readFile(files().model), body_);
    EXPECT_EQ(readFile(files().marker), manifest_.sha256);
    EXPECT_FALSE(std::filesystem::exists(files().part));
    EXPECT_EQ(server_.ranges(), std::vector<std::string>{""});
    EXPECT_TRUE(waits_.empty());

    // One report per 2,000,000 bytes, then "verifying" and "ready" with the full size.
    const auto reports = downloading();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_GT(reports[0].received, 2'000'000u);
    // Chunk sizes vary, so the tests bound the counts instead of fixing them. A report comes only
    // once more than 2,000,000 bytes have been added since the one before.
    EXPECT_GT(reports[1].received, reports[0].received + 2'000'000u);
    // Two transfer reports, then one for verifying and one for ready; the indexes below depend on
    // this count.
    ASSERT_EQ(progress_.size(), 4u);
    EXPECT_EQ(progress_[2].phase, ModelPhase::Verifying);
    EXPECT_EQ(progress_[2].received, kBodySize);
    EXPECT_EQ(progress_[3].phase, ModelPhase::Ready);
    EXPECT_EQ(progress_[3].received, kBodySize);
    for (const auto& p : progress_) {
        EXPECT_EQ(p.total, kBodySize);
    }
    EXPECT_EQ(toJson(progress_[3]).dump(),
              R"({"received":5000000,"total":5000000,"phase":"ready"})");
}

TEST_F(ModelDownloadTest, ResumesFromThePartWhenTheServerAnswers206) {
    // A true beginning of the body, so appending the remaining 2,000,000 bytes gives the right
    // digest.
    writeFile(files().part, body_.substr(0, 3'000'000));

    auto status = download();

    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(server_.ranges(), std::vector<std::string>{"bytes=3000000-"});
    EXPECT_EQ(readFile(files().model), body_);
    // The count includes the resumed part, and the first chunk is reported at once.
    const auto reports = downloading();
    ASSERT_FALSE(reports.empty());
    EXPECT_GT(reports[0].received, 3'000'000u);
    // The first report comes before another 2,000,000 bytes have arrived, because the resumed
    // bytes already put the count past the first step.
    EXPECT_LT(reports[0].received, 3'000'000u + 2'000'000u);
}

TEST_F(ModelDownloadTest, StartsOverWhenTheServerIgnoresTheRange) {
    // Deliberately wrong bytes: if any of them stayed in the file when the full body arrives, the
    // digest would not match.
    writeFile(files().part, std::string(3'000'000, 'x'));
    server_.script({Answer::ignoringRange()});

    auto status = download();

    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(server_.ranges(), std::vector<std::string>{"bytes=3000000-"});
    EXPECT_EQ(readFile(files().model), body_);
    const auto reports = downloading();
    ASSERT_FALSE(reports.empty());
    EXPECT_GT(reports[0].received, 2'000'000u);
    // Shows that the count restarted from zero. Had the old part still been counted, the first
    // report would lie above 3,000,000.
    EXPECT_LT(reports[0].received, 3'000'000u);
}

// One row of the fault table: what the server answers, what is on disk beforehand, and what must
// be left afterwards.
struct FaultCase {
    const char* name;
    // Answers are used up in order, one per request. After the last one the server serves the body
    // normally, which is how a row with one cut-off answer can still succeed.
    std::vector<Answer> script;
    std::optional<std::string> partBefore;
    std::optional<std::string> message;  // nullopt: the download succeeds
    // The pauses asked for, in seconds, one after each failed attempt.
    std::vector<long> waits;
    // The Range value of each request in order, empty where none was sent. A followed redirect
    // counts as a request of its own.
    std::vector<std::string> ranges;
    ModelState stateAfter;
    std::optional<std::size_t> partAfter;  // size of the ".part" left, nullopt: none
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class ModelDownloadFaults : public ModelDownloadTest,
                            public ::testing::WithParamInterface<FaultCase> {};

// Checks one row from four sides: the returned message, the last progress report, the requests and
// pauses, and the files on disk.
TEST_P(ModelDownloadFaults, LeavesTheExpectedFilesAndMessage) {
    const FaultCase& c = GetParam();
    if (c.partBefore) {
        writeFile(files().part, *c.partBefore);
    }
    server_.script(c.script);

    auto status = download();

    if (c.message) {
        ASSERT_FALSE(status);
        // A message ending in a colon and a space is only a prefix; rfind with position 0 tests
        // that the error starts with it, and the size check that something follows.
        if (c.message->ends_with(": ")) {  // a fixed prefix, then the client's own text
            EXPECT_EQ(status.error().rfind(*c.message, 0), 0u) << status.error();
            EXPECT_GT(status.error().size(), c.message->size());
        } else {
            EXPECT_EQ(status.error(), *c.message);
        }
        EXPECT_FALSE(std::filesystem::exists(files().model));
        EXPECT_FALSE(std::filesystem::exists(files().marker));
        // The last report ends the download for every window, with the same message.
        ASSERT_FALSE(progress_.empty());
        EXPECT_EQ(progress_.back().phase, ModelPhase::Failed);
        EXPECT_EQ(progress_.back().error, status.error());
        // The failure report tells how much can be resumed: the size of the part left behind, or 0
        // when there is none.
        EXPECT_EQ(progress_.back().received, c.partAfter.value_or(0));
        EXPECT_EQ(progress_.back().total, kBodySize);
    } else {
        ASSERT_TRUE(status) << status.error();
        EXPECT_EQ(readFile(files().model), body_);
        ASSERT_FALSE(progress_.empty());
        EXPECT_EQ(progress_.back().phase, ModelPhase::Ready);
    }
    EXPECT_EQ(waits_, c.waits);
    EXPECT_EQ(server_.ranges(), c.ranges);
    EXPECT_EQ(stateNow(), c.stateAfter);
    if (c.partAfter) {
        EXPECT_EQ(std::filesystem::file_size(files().part), *c.partAfter);
    } else {
        EXPECT_FALSE(std::filesystem::exists(files().part));
    }
}

// The same bytes as the fixture's body_, since both come from one function and one size. The table
// needs them outside a fixture, as a part that is already complete.
const std::string kBody = patternedBytes(kBodySize);

// A pause follows the third failure too, hence 1, 2, 4 for three attempts. Attempts build on each
// other: three answers cut off after 1,000,000 bytes leave a part of 3,000,000. A 503 adds nothing
// to the part, so the request after it has no range again. A complete part asks from byte 5000000,
// one past the last, and goes straight to verification: the true body is installed, while the same
// length of "x" is deleted, leaving the model missing and not partial.
INSTANTIATE_TEST_SUITE_P(
    ModelDownload, ModelDownloadFaults,
    ::testing::Values(
        FaultCase{"NotFoundThreeTimes",
                  {Answer::withStatus(404), Answer::withStatus(404), Answer::withStatus(404)},
                  std::nullopt,
                  "The model download answered 404 Not Found",
                  {1, 2, 4},
                  {"", "", ""},
                  ModelState::Missing,
                  std::nullopt},
        FaultCase{"BodyCutOffThenResumed",
                  {Answer::cutOff(1'500'000)},
                  std::nullopt,
                  std::nullopt,
                  {1},
                  {"", "bytes=1500000-"},
                  ModelState::Ready,
                  std::nullopt},
        FaultCase{"CutOffEveryTimeKeepsThePart",
                  {Answer::cutOff(1'000'000), Answer::cutOff(1'000'000), Answer::cutOff(1'000'000)},
                  std::nullopt,
                  "The model download was interrupted: ",
                  {1, 2, 4},
                  {"", "bytes=1000000-", "bytes=2000000-"},
                  ModelState::Partial,
                  3'000'000},
        FaultCase{"StalledConnection",
                  {Answer::withStatus(503), Answer::withStatus(503), Answer::stalling(100, 8000ms)},
                  std::nullopt,
                  "The model download was interrupted: no data arrived for 1 seconds",
                  {1, 2, 4},
                  {"", "", ""},
                  ModelState::Partial,
                  100},
        FaultCase{"RedirectFollowed",
                  {Answer::redirect("/mirror/model.gguf")},
                  std::nullopt,
                  std::nullopt,
                  {},
                  {"", ""},
                  ModelState::Ready,
                  std::nullopt},
        FaultCase{"CompletePartIsVerifiedWhenTheRangeIsPastTheEnd",
                  {},
                  kBody,
                  std::nullopt,
                  {},
                  {"bytes=5000000-"},
                  ModelState::Ready,
                  std::nullopt},
        FaultCase{"DamagedDownloadIsDeleted",
                  {},
                  std::string(kBodySize, 'x'),
                  "The download arrived damaged, so it was deleted. Try again.",
                  {},
                  {"bytes=5000000-"},
                  ModelState::Missing,
                  std::nullopt}),
    testing::ByCaseName());

TEST_F(ModelDownloadTest, WrongDigestDeletesThePartAndLeavesTheModelMissing) {
    // Changes only the expected digest; the server still sends the whole body, so the transfer
    // succeeds and verification alone fails.
    manifest_.sha256 = testing::sha256Hex("something else");

    auto status = download();

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), kDamagedMessage);
    EXPECT_FALSE(std::filesystem::exists(files().part));
    EXPECT_EQ(stateNow(), ModelState::Missing);
    ASSERT_GE(progress_.size(), 2u);
    // Verification is announced before its outcome is known, so the failure follows it as the last
    // report.
    EXPECT_EQ(progress_[progress_.size() - 2].phase, ModelPhase::Verifying);
    EXPECT_EQ(progress_.back().phase, ModelPhase::Failed);
}

TEST_F(ModelDownloadTest, UnreachableSourceIsTriedThreeTimes) {
    auto status = download("http://127.0.0.1:1/model.gguf");

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().rfind(kUnreachablePrefix, 0), 0u) << status.error();
    // The prefix must be followed by the reason, so the message says more than that the source
    // could not be reached.
    EXPECT_GT(status.error().size(), std::string(kUnreachablePrefix).size());
    EXPECT_EQ(waits_, (std::vector<long>{1, 2, 4}));
    EXPECT_EQ(stateNow(), ModelState::Missing);
}

TEST_F(ModelDownloadTest, OnlyHttpIsSpoken) {
    auto status = download("ftp://127.0.0.1:1/model.gguf");

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().rfind(kUnreachablePrefix, 0), 0u) << status.error();
}

TEST_F(ModelDownloadTest, FileSourcesAreRefusedUnlessTheBuildAllowsThem) {
    const auto local = folder_.path() / "local.gguf";
    writeFile(local, body_);

    // The scheme is matched without regard to case, so capitals do not get round the refusal.
    for (const char* scheme : {"file://", "FILE://"}) {
        // waits_ adds up over calls, so each round starts from an empty list.
        waits_.clear();
        auto refused = download(scheme + local.string(), false);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), kFileSourceRefusedMessage);
        // A refused source passes through the same three attempts and pauses as an unreachable
        // one.
        EXPECT_EQ(waits_, (std::vector<long>{1, 2, 4}));
    }
    EXPECT_TRUE(server_.ranges().empty());
    EXPECT_EQ(stateNow(), ModelState::Missing);

    waits_.clear();
    auto missing = download("file://" + (folder_.path() / "nothing.gguf").string(), true);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "cannot copy the model: No such file or directory");

    // A copied file ends like a download: local holds the body whose digest the manifest names, so
    // the model is installed and ready.
    auto copied = download("file://" + local.string(), true);
    ASSERT_TRUE(copied) << copied.error();
    EXPECT_EQ(readFile(files().model), body_);
    EXPECT_EQ(stateNow(), ModelState::Ready);
}

#ifdef NDEBUG
// Compiled only where NDEBUG is defined; other builds do not contain this test.
TEST(ModelDownload, OptimisedBuildsRefuseFileSources) {
    EXPECT_FALSE(fileSourcesAllowedInThisBuild());
}
#endif

TEST_F(ModelDownloadTest, NoChecksumFailsBeforeAnyRequest) {
    manifest_.sha256 = "";

    auto status = download();

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), kNoChecksumMessage);
    // The missing checksum is noticed ahead of both the request and the retries, so no range is
    // recorded and no pause asked for.
    EXPECT_TRUE(server_.ranges().empty());
    EXPECT_TRUE(waits_.empty());
}

TEST_F(ModelDownloadTest, SecondDownloadFailsAtOnceWhileTheFirstHoldsThePart) {
    // Created by hand because the part is opened here directly, before any download has run.
    std::filesystem::create_directories(models());
    {
        // Holds the part until the end of this block, standing in for a download in progress.
        auto first = PartFile::open(files().part);
        ASSERT_TRUE(first) << first.error();

        auto second = download();

        ASSERT_FALSE(second);
        EXPECT_EQ(second.error(), kDownloadBusyMessage);
        EXPECT_TRUE(server_.ranges().empty());
        // A busy part is not retried: the second download returns at once, without a request or a
        // pause.
        EXPECT_TRUE(waits_.empty());
    }
    // Leaving the block has released the part, so the same download now goes through.
    auto after = download();
    EXPECT_TRUE(after) << after.error();
}

}  // namespace
}  // namespace vk
