// Background lanes: long work on one lane never keeps another lane's work waiting.
#include "shell/task_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>

namespace vk {
namespace {

TEST(BackgroundLanes, ACaptureRunsWhileEveryOtherLaneIsBusy) {
    BackgroundLanes lanes;
    // Shared, because the long waits' threads are never joined.
    auto release = std::make_shared<std::latch>(1);
    auto block = [release] { release->wait(); };
    // More blocked work than the machine has workers: downloads, model runs, page reads.
    for (int i = 0; i < 8; ++i) {
        lanes.run(block, Lane::LongWait);
        lanes.run(block, Lane::Shared);
        lanes.run(block, Lane::Recognition);
    }

    std::promise<void> captured;
    lanes.run([&captured] { captured.set_value(); }, Lane::Capture);
    std::promise<void> waited;
    lanes.run([&waited] { waited.set_value(); }, Lane::LongWait);

    // Generous bounds: these only decide when to give up on a lane that never runs.
    const auto capture = captured.get_future().wait_for(std::chrono::seconds(30));
    const auto longWait = waited.get_future().wait_for(std::chrono::seconds(30));
    release->count_down();
    EXPECT_EQ(capture, std::future_status::ready) << "the capture waited behind other work";
    EXPECT_EQ(longWait, std::future_status::ready) << "a long wait waited for a worker";
}

}  // namespace
}  // namespace vk
