#include <gtest/gtest.h>

#include <chrono>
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

// On the fixed clock in lockstep, a frame waits for the answers of work handed to workers before
// it, so a slow worker's answer still lands on the frame after its request.
TEST(MainThreadQueue, InLockstepASlowWorkersAnswerLandsOnTheNextFrame) {
    engine::Engine engine;
    engine.mainThread().SetLockstep(true);
    std::uint64_t landedAt = 0;
    auto queue = engine.mainThreadQueue();
    std::thread worker([queue, promise = queue->Expect(), &engine, &landedAt]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        queue->Post([&engine, &landedAt] { landedAt = engine.time().frame; }, "slow");
        promise.reset();
    });
    engine.StepFixed();
    EXPECT_EQ(landedAt, 1u) << "the first frame waited for the answer";
    EXPECT_EQ(queue->expected(), 0u);
    worker.join();
}

// Timers follow the engine's real time, also while the time scale is 0, and fire in the order of
// their moments (equal moments in the order they were set).
TEST(MainThreadQueue, TimersFireAtTheFrameTheirMomentOfRealTimeComes) {
    engine::Engine engine;
    std::vector<std::pair<int, std::uint64_t>> fired;
    auto& queue = engine.mainThread();
    const auto at = [&](int id) {
        return [&fired, &engine, id] { fired.push_back({id, engine.time().frame}); };
    };
    queue.PostAt(0.5, at(2), "timer");
    queue.PostAt(0.1, at(1), "timer");
    queue.PostAt(0.5, at(3), "timer");
    engine.SetTimeScale(0.0);
    for (int i = 0; i < 40; ++i) engine.StepFixed();
    // 0.1 s is reached at frame 6, 0.5 s at frame 30 (1/60 s a frame).
    EXPECT_EQ(fired, (std::vector<std::pair<int, std::uint64_t>>{{1, 6}, {2, 30}, {3, 30}}));
}

}  // namespace
