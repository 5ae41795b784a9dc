#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/RealTimeTimers.h"
#include "support/World.h"

namespace {

// A behaviour that holds its own real-time timers and fires them from its Update, as a service
// ticked once a frame does.
class TimerOwner : public engine::Behaviour {
  public:
    engine::RealTimeTimers timers;
    void Update() override { timers.FireDue(engine().time().realTime); }
};

// Both ways a real-time timer is set: on the main-thread queue (fired at the start of a frame)
// and on a list a behaviour owns (fired in its Update).
struct Route {
    std::string name;
    std::function<engine::RealTimeTimers::Id(testing_support::World&, TimerOwner&, double,
                                             std::function<void()>)>
        set;
    std::function<bool(testing_support::World&, TimerOwner&, engine::RealTimeTimers::Id)> cancel;
};
void PrintTo(const Route& route, std::ostream* os) { *os << route.name; }

const Route kRoutes[] = {
    {"main-thread queue",
     [](testing_support::World& world, TimerOwner&, double due, std::function<void()> fire) {
         return world.engine().mainThread().PostAt(due, std::move(fire), "timer");
     },
     [](testing_support::World& world, TimerOwner&, engine::RealTimeTimers::Id id) {
         return world.engine().mainThread().CancelTimer(id);
     }},
    {"behaviour's list",
     [](testing_support::World&, TimerOwner& owner, double due, std::function<void()> fire) {
         return owner.timers.At(due, std::move(fire));
     },
     [](testing_support::World&, TimerOwner& owner, engine::RealTimeTimers::Id id) {
         return owner.timers.Cancel(id);
     }},
};

class RealTimeTimersTest : public testing::TestWithParam<Route> {};

// Timers fire on real time (the game is paused here) in the order of their moments, timers of one
// moment in the order they were set; one set while timers fire waits for the next frame even when
// it is due at once; a cancelled one never fires.
TEST_P(RealTimeTimersTest, FireInMomentThenSettingOrderAndSetWhileFiringWaitsAFrame) {
    const Route& route = GetParam();
    testing_support::World world;
    TimerOwner* owner = nullptr;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        owner = root.AddChild("owner")->AddComponent<TimerOwner>();
    });
    world.LoadScene("t");
    auto& engine = world.engine();
    const double start = engine.time().realTime;
    const std::uint64_t startFrame = engine.time().frame;
    std::vector<std::pair<std::string, std::uint64_t>> fired;
    const auto note = [&](std::string name) {
        return [&fired, &engine, startFrame, name = std::move(name)] {
            fired.push_back({name, engine.time().frame - startFrame});
        };
    };
    route.set(world, *owner, start + 0.1, note("a"));
    route.set(world, *owner, start + 0.05, note("early"));
    const auto cancelled = route.set(world, *owner, start + 0.1, note("cancelled"));
    route.set(world, *owner, start + 0.1, [&, then = note("b")] {
        then();
        // Due already, and after "c" in the list, yet it waits for the next firing.
        route.set(world, *owner, start + 0.1, note("set while firing"));
    });
    route.set(world, *owner, start + 0.1, note("c"));
    EXPECT_TRUE(route.cancel(world, *owner, cancelled));
    engine.SetTimeScale(0.0);
    for (int i = 0; i < 12; ++i) engine.StepFixed();
    // 1/60 s a frame: 0.05 s is reached 3 frames on, 0.1 s 6 frames on.
    EXPECT_EQ(fired, (std::vector<std::pair<std::string, std::uint64_t>>{
                         {"early", 3}, {"a", 6}, {"b", 6}, {"c", 6}, {"set while firing", 7}}));
    EXPECT_FALSE(route.cancel(world, *owner, cancelled)) << "gone once cancelled";
}

INSTANTIATE_TEST_SUITE_P(Routes, RealTimeTimersTest, testing::ValuesIn(kRoutes));

// A list's timers die with the behaviour that holds them: nothing fires into what is gone.
TEST(RealTimeTimers, TheTimersOfADestroyedOwnerNeverFire) {
    testing_support::World world;
    TimerOwner* owner = nullptr;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        owner = root.AddChild("owner")->AddComponent<TimerOwner>();
    });
    world.LoadScene("t");
    auto& engine = world.engine();
    int fired = 0;
    owner->timers.At(engine.time().realTime + 0.05, [&] { ++fired; });
    owner->timers.At(engine.time().realTime + 0.5, [&] { ++fired; });
    for (int i = 0; i < 6; ++i) engine.StepFixed();
    ASSERT_EQ(fired, 1);
    engine.Destroy(owner->node());
    for (int i = 0; i < 60; ++i) engine.StepFixed();
    EXPECT_EQ(fired, 1);
}

}  // namespace
