// The shared-memory image behind screen captures, against a real X server: a set-up that
// fails at any step releases exactly what it made, never a segment id it was not given.
// gtest comes before Xlib, whose None macro would otherwise clash with it.
#include <gtest/gtest.h>
// clang-format off
#include "platform/linux/x11_shared_image.h"
// clang-format on
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/linux/x11_screen_capture.h"

namespace vk::gtk {
namespace {

// What the set-up and release asked of the system, in order; one step can be made to fail.
struct Journal {
    std::string failing;
    std::vector<std::string> calls;
    int segment = -1;
};
Journal journal;

bool failsNow(const std::string& step) {
    journal.calls.push_back(step);
    return journal.failing == step;
}

SharedMemoryCalls journaled() {
    SharedMemoryCalls calls;
    calls.createImage = [](::Display* x, Visual* v, unsigned d, int f, char* data,
                           XShmSegmentInfo* info, unsigned w, unsigned h) -> XImage* {
        return failsNow("create image") ? nullptr : XShmCreateImage(x, v, d, f, data, info, w, h);
    };
    calls.getSegment = [](key_t key, size_t size, int flags) {
        if (failsNow("get segment")) {
            return -1;
        }
        journal.segment = shmget(key, size, flags);
        return journal.segment;
    };
    calls.mapSegment = [](int id, const void* at, int flags) {
        return failsNow("map segment") ? reinterpret_cast<void*>(-1) : shmat(id, at, flags);
    };
    calls.unmapSegment = [](const void* at) {
        journal.calls.push_back("unmap segment");
        return shmdt(at);
    };
    calls.controlSegment = [](int id, int command, struct shmid_ds* data) {
        if (id != journal.segment || command != IPC_RMID) {
            // Never passed on: it could remove a segment of another program.
            journal.calls.push_back("control segment " + std::to_string(id));
            return -1;
        }
        journal.calls.push_back("remove segment");
        return shmctl(id, command, data);
    };
    calls.attachToServer = [](::Display* x, XShmSegmentInfo* info) -> Bool {
        return failsNow("attach to server") ? False : XShmAttach(x, info);
    };
    calls.detachFromServer = [](::Display* x, XShmSegmentInfo* info) {
        journal.calls.push_back("detach from server");
        return XShmDetach(x, info);
    };
    return calls;
}

// The segments this process created that still exist.
int segmentsOfThisProcess() {
    struct shm_info info {};
    const int highest = shmctl(0, SHM_INFO, reinterpret_cast<struct shmid_ds*>(&info));
    int found = 0;
    for (int index = 0; index <= highest; ++index) {
        struct shmid_ds segment {};
        if (shmctl(index, SHM_STAT, &segment) >= 0 && segment.shm_cpid == getpid()) {
            ++found;
        }
    }
    return found;
}

class SharedImageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
    ::Display* x() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }
};

TEST_F(SharedImageTest, ReleasesExactlyWhatTheSetUpMade) {
    struct Case {
        const char* failing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"create image", {"create image"}},
        {"get segment", {"create image", "get segment"}},
        {"map segment", {"create image", "get segment", "map segment", "remove segment"}},
        {"attach to server",
         {"create image", "get segment", "map segment", "attach to server", "unmap segment",
          "remove segment"}},
        {"",
         {"create image", "get segment", "map segment", "attach to server", "detach from server",
          "unmap segment", "remove segment"}},
    };
    const int before = segmentsOfThisProcess();
    for (const auto& c : cases) {
        journal = Journal{c.failing, {}, -1};
        {
            SharedImage image(x(), 64, 32, journaled());
            EXPECT_EQ(image.ready(), std::string(c.failing).empty()) << c.failing;
        }
        EXPECT_EQ(journal.calls, c.calls) << "failing at: " << c.failing;
        EXPECT_EQ(segmentsOfThisProcess(), before)
            << "a segment was left, failing at " << c.failing;
    }
}

TEST_F(SharedImageTest, ACaptureLeavesOtherSegmentsAndNoneOfItsOwn) {
    // A segment someone else made, present all along.
    const int other = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    ASSERT_GE(other, 0);
    const int before = segmentsOfThisProcess();

    const Display screen{"screen", {0, 0}, {320, 200}, 1, true};
    auto shot = X11ScreenCapture().capture(screen);
    ASSERT_TRUE(shot.ok()) << shot.error();
    EXPECT_EQ(shot.value().width, 320u);

    struct shmid_ds kept {};
    EXPECT_EQ(shmctl(other, IPC_STAT, &kept), 0) << "the other segment was removed";
    EXPECT_EQ(segmentsOfThisProcess(), before);
    shmctl(other, IPC_RMID, nullptr);
}

}  // namespace
}  // namespace vk::gtk
