// A file dropped on a window reaches that window's page only: once, shortly after the drop,
// and only when it is a regular file on this computer.
#include "documents/dropped_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "documents/read_job.h"
#include "fake_platform.h"
#include "ocr_test_support.h"

namespace vk {
namespace {

using testing::FakeHost;
using testing::TempFolder;

// Each test places a FileDrop in the fake platform under a window's label, then calls
// take_dropped_file as a window and checks what comes back. A success carries the file's bytes as
// the body and its name and size in the content type; a failure carries a message for the user.
// The fixture's file has a space and a # in its name, so finding it depends on decoding the URI
// properly.
class DroppedFile : public ::testing::Test {
  protected:
    void SetUp() override {
        std::ofstream(folder.path() / "ferry notes #1.txt", std::ios::binary) << "The ferry";
    }
    // The space is written %20 and the # is written %23, since a bare # would begin a URI
    // fragment. The folder's path goes in unescaped.
    std::string fileUri() const {
        return "file://" + folder.path().string() + "/ferry%20notes%20%231.txt";
    }
    // Replaces an earlier drop on the same window. A positive ago dates the drop back, so its
    // expiry is tested without waiting.
    void drop(const std::string& window, std::string uriList,
              std::chrono::seconds ago = std::chrono::seconds(0)) {
        host.platform.dropped.drops[window] =
            FileDrop{std::move(uriList), std::chrono::steady_clock::now() - ago};
    }
    CommandResult take(const std::string& window) { return host.call(window, "take_dropped_file"); }

    TempFolder folder;
    FakeHost host;
};

TEST_F(DroppedFile, TheWindowItWasDroppedOnTakesItsNameAndBytesOnce) {
    // A URI list has one entry a line, ended by CRLF, with # starting a comment. The comment is
    // skipped, the first file is taken and the second is ignored.
    drop("documents", "# from a file manager\r\n" + fileUri() + "\r\nfile:///etc/hostname\r\n");
    auto first = take("documents");
    ASSERT_TRUE(first.ok()) << first.error();
    ASSERT_TRUE(first.value().bytes);
    EXPECT_EQ(std::string(first.value().bytes->begin(), first.value().bytes->end()), "The ferry");
    // The name stays percent-encoded in the header value, and size=9 is the length of "The ferry".
    EXPECT_EQ(first.value().contentType,
              "application/octet-stream; name=\"ferry%20notes%20%231.txt\"; size=9");

    // The first take used up the drop, so asking again looks the same as no drop at all.
    auto second = take("documents");
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error(), kNothingDroppedMessage);
}

// Every case asks as "documents". The broken escape has one hex digit after the %, and %00 would
// decode to a zero byte that ends a C string early, leaving /etc/hostname.
TEST_F(DroppedFile, RefusesWhatIsNotARecentDropOfALocalRegularFile) {
    struct Case {
        const char* what;
        std::string dropOn;
        std::string uriList;
        std::chrono::seconds ago;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"another window's drop", "main", fileUri(), std::chrono::seconds(0),
         kNothingDroppedMessage},
        {"a drop kept too long", "documents", fileUri(), kDropKeptFor + std::chrono::seconds(1),
         kNothingDroppedMessage},
        {"a web address", "documents", "https://example.org/ferry.txt", std::chrono::seconds(0),
         kNotAFileDroppedMessage},
        {"a file on another computer", "documents",
         "file://harbour" + folder.path().string() + "/ferry%20notes%20%231.txt",
         std::chrono::seconds(0), kNotAFileDroppedMessage},
        {"a broken escape", "documents", "file:///tmp/ferry%2", std::chrono::seconds(0),
         kNotAFileDroppedMessage},
        {"a hidden end of name", "documents", "file:///etc/hostname%00.txt",
         std::chrono::seconds(0), kNotAFileDroppedMessage},
        {"only comments", "documents", "# nothing\r\n", std::chrono::seconds(0),
         kNotAFileDroppedMessage},
        {"a folder", "documents", "file://" + folder.path().string(), std::chrono::seconds(0),
         kFolderDroppedMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drop(c.dropOn, c.uriList, c.ago);
        auto taken = take("documents");
        ASSERT_FALSE(taken.ok());
        EXPECT_EQ(taken.error(), c.message);
        // The drop on "main" is not taken by "documents", so the map is emptied to keep it out of
        // later cases.
        host.platform.dropped.drops.clear();
    }

    // The URI is well formed and local, so this fails only when the file is opened. Just the
    // prefix is compared, as the reason after it may vary.
    drop("documents", "file://" + folder.path().string() + "/gone.txt");
    auto missing = take("documents");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with(kReadFailedPrefix)) << missing.error();
}

TEST_F(DroppedFile, AFileOverTheSizeLimitIsNamedAndSizedButNotRead) {
    // Sparse: as large as it claims, without the disk space.
    const auto big = folder.path() / "archive.pdf";
    std::ofstream(big, std::ios::binary) << "%PDF-";
    // One byte past the limit, the smallest size that must be refused.
    std::filesystem::resize_file(big, kDocumentSizeLimit + 1);
    drop("documents", "file://" + big.string());
    auto taken = take("documents");
    ASSERT_TRUE(taken.ok()) << taken.error();
    ASSERT_TRUE(taken.value().bytes);
    // The call succeeds with an empty body, while the size in the content type gives the real
    // length, so a page can tell this from an empty file.
    EXPECT_TRUE(taken.value().bytes->empty());
    EXPECT_EQ(taken.value().contentType, "application/octet-stream; name=\"archive.pdf\"; size=" +
                                             std::to_string(kDocumentSizeLimit + 1));

    // The reader enforces the same limit itself, and here the oversized file is an error.
    auto whole = readDocumentBytes(big);
    ASSERT_FALSE(whole.ok());
    EXPECT_EQ(whole.error(), std::string(kReadFailedPrefix) + "it is larger than 200 MB");
}

TEST_F(DroppedFile, APathThePageNamesIsNeverRead) {
    drop("documents", fileUri());
    // The path argument has no effect: the bytes returned are those of the dropped file.
    auto asked = host.call("documents", "take_dropped_file", Json{{"path", "/etc/hostname"}});
    ASSERT_TRUE(asked.ok()) << asked.error();
    EXPECT_EQ(std::string(asked.value().bytes->begin(), asked.value().bytes->end()), "The ferry");
}

}  // namespace
}  // namespace vk
