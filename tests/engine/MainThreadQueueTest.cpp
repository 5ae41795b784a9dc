#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"

namespace {

// Work posted from other threads runs on the main thread at the start of the next frame, in the
// order it was posted, before the frame's ticks.
TEST(MainThreadQueue, WorkFromOtherThreadsRunsAtTheStartOfTheNextFrameInOrder) {
    engine::Engine engine;
    const auto mainId = std::this_thread::get_id();
    std::vector<int> ran;
    bool onMain = true;
    std::thread worker([&engine, &ran, &onMain, mainId] {
        for (int i = 0; i < 3; ++i) {
            engine.mainThread().Post([&ran, &onMain, mainId, i] {
                onMain = onMain && std::this_thread::get_id() == mainId;
                ran.push_back(i);
            });
        }
    });
    worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs between frames";
    engine.StepFixed();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onMain);
}

TEST(MainThreadQueue, WorkPostedWhileTheQueueRunsWaitsForTheNextFrame) {
    engine::Engine engine;
    int second = 0;
    engine.mainThread().Post([&] { engine.mainThread().Post([&] { ++second; }); });
    engine.StepFixed();
    EXPECT_EQ(second, 0);
    engine.StepFixed();
    EXPECT_EQ(second, 1);
}

TEST(MainThreadQueue, APostAfterTheEngineHasGoneIsNeverRun) {
    bool ran = false;
    std::shared_ptr<engine::MainThreadQueue> queue;
    {
        engine::Engine engine;
        queue = engine.mainThreadQueue();
    }
    queue->Post([&ran] { ran = true; });
    EXPECT_EQ(queue->pending(), 1u);
    EXPECT_FALSE(ran);
}

}  // namespace
