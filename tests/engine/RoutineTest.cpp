/*
 * Steps a small engine world through its frames and checks when coroutines, delayed calls and the
 * frame clock move on, and when they stop for good. Every test builds its own World, and all but
 * the time scale trace test load a scene whose behaviour starts the work in its start step or a
 * tick. The test then runs frames or seconds, sometimes changing the time scale or the node in
 * between, and reads the counts, flags or frame numbers the behaviour left. Behaviours are reached
 * through plain pointers set while the scene is built, so they are read only after the load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

#include "support/World.h"

namespace {

using testing::ElementsAre;

// Loads a scene of one node carrying one behaviour, and gives the behaviour. The arguments are
// used while the scene is built, here and only here.
template <typename T, typename... Args>
T* LoadOneNodeScene(testing_support::World& world, const char* name, Args&&... args) {
    // Filled in by the scene's builder. The builder holds this function's locals and arguments by
    // reference, and they end with the call, so a world must not load the scene "t" again after
    // this returns.
    T* behaviour = nullptr;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        behaviour = root.AddChild(name)->AddComponent<T>(std::forward<Args>(args)...);
    });
    world.LoadScene("t");
    return behaviour;
}

// Counts frames in a routine started at its start. The guard in the routine's frame tells whether
// the routine was destroyed rather than merely left waiting.
class FrameCounter : public engine::Behaviour {
  public:
    int frames = 0;
    bool routineGone = false;
    void Start() override { StartCoroutine(Count()); }

  private:
    struct Guard {
        // Points into the behaviour, which therefore has to be there still when the routine's
        // frame is destroyed.
        bool* gone;
        ~Guard() { *gone = true; }
    };
    engine::Routine Count() {
        // The loop below has no exit, so this guard's destructor can run only when the suspended
        // routine is destroyed from outside, never because the routine finished.
        Guard guard{&routineGone};
        for (;;) {
            ++frames;
            co_await engine::NextFrame();
        }
    }
};

enum class SwitchOff { TheNode, ItsParent };
void PrintTo(const SwitchOff& c, std::ostream* os) {
    *os << (c == SwitchOff::TheNode ? "the node" : "its parent");
}

class RoutineSwitchOffTest : public testing::TestWithParam<SwitchOff> {};

TEST_P(RoutineSwitchOffTest, DiesWhenItsNodeIsSwitchedOffAndNeverResumes) {
    testing_support::World world;
    FrameCounter* counter = nullptr;
    // The counter sits one level below "room", so that the same routine can be switched off
    // directly or through its parent.
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        counter = root.AddChild("room")->AddChild("counter")->AddComponent<FrameCounter>();
    });
    world.LoadScene("t");
    world.Frame(3);
    // Without a count above zero, the comparison at the end would also hold for a routine that
    // never ran.
    ASSERT_GT(counter->frames, 0);
    const int before = counter->frames;

    engine::Node& switched = world.Get(GetParam() == SwitchOff::TheNode ? "room/counter" : "room");
    switched.SetActive(false);
    world.Frame(3);
    // Switching the node on again must neither revive the old routine nor run Start a second time.
    // Either one would raise the frame count above the value kept before.
    switched.SetActive(true);
    world.Frame(3);

    EXPECT_EQ(counter->frames, before);
    EXPECT_TRUE(counter->routineGone);
    EXPECT_EQ(world.engine().RunningRoutineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Engine, RoutineSwitchOffTest,
                         testing::Values(SwitchOff::TheNode, SwitchOff::ItsParent),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // texts of PrintTo, which have spaces, can't serve here.
                             return info.param == SwitchOff::TheNode ? "TheNode" : "ItsParent";
                         });

// A routine that runs a sub-routine and goes on after it.
class Sequence : public engine::Behaviour {
  public:
    // Runs in parallel with frames: entry i of one belongs to entry i of the other, which holds as
    // long as Step is the only place that adds to them.
    std::vector<std::string> steps;
    std::vector<std::uint64_t> frames;
    void Start() override { StartCoroutine(Outer()); }

  private:
    void Step(const char* name) {
        steps.push_back(name);
        frames.push_back(engine().time().frame);
    }
    engine::Routine Outer() {
        Step("outer begins");
        co_await Inner();
        Step("outer goes on");
    }
    engine::Routine Inner() {
        Step("inner begins");
        co_await engine::WaitForSeconds(0.5);
        Step("inner ends");
    }
};

TEST(RoutineTest, AwaitedSubRoutineResumesTheParentWhenItEnds) {
    testing_support::World world;
    auto* sequence = LoadOneNodeScene<Sequence>(world, "sequence");
    // 0.3 s falls short of the inner wait of 0.5 s, so the parent must still be held. The next 0.3
    // s bring the total to 0.6 s and end the wait.
    world.RunFor(0.3);
    EXPECT_THAT(sequence->steps, ElementsAre("outer begins", "inner begins"));

    world.RunFor(0.3);
    EXPECT_THAT(sequence->steps,
                ElementsAre("outer begins", "inner begins", "inner ends", "outer goes on"));
    // Entry 2 is "inner ends" and entry 3 is "outer goes on". Equal frame numbers show that
    // handing control back to the parent costs no extra frame.
    EXPECT_EQ(sequence->frames[3], sequence->frames[2])
        << "the parent goes on in the frame the child ends";
    EXPECT_EQ(world.engine().RunningRoutineCount(), 0u);
}

// One game-time and one real-time wait of the same length.
class TwoWaits : public engine::Behaviour {
  public:
    bool gameWaitOver = false;
    bool realWaitOver = false;
    void Start() override {
        StartCoroutine(GameWait());
        StartCoroutine(RealWait());
    }

  private:
    engine::Routine GameWait() {
        co_await engine::WaitForSeconds(1.0);
        gameWaitOver = true;
    }
    engine::Routine RealWait() {
        co_await engine::WaitForSecondsRealtime(1.0);
        realWaitOver = true;
    }
};

TEST(RoutineTest, GameTimeWaitsStandStillAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    testing_support::World world;
    auto* waits = LoadOneNodeScene<TwoWaits>(world, "waits");
    world.Frame();
    world.engine().SetTimeScale(0.0);
    // Long enough for the real-time wait of 1.0 s, while game time gains nothing and the other
    // wait keeps all it had left.
    world.RunFor(1.5);

    EXPECT_TRUE(waits->realWaitOver);
    EXPECT_FALSE(waits->gameWaitOver);

    world.engine().SetTimeScale(1.0);
    // 1.1 s cover the whole game-time wait, however little of it had passed before the pause.
    world.RunFor(1.1);
    EXPECT_TRUE(waits->gameWaitOver);
}

TEST(RoutineTest, EveryChangeOfTheTimeScaleIsTraced) {
    testing_support::World world;
    for (double scale : {0.0, 0.0, 1.0, 1.0, -2.0}) world.engine().SetTimeScale(scale);
    std::vector<double> traced;
    for (const auto& line : world.Trace("timescale")) traced.push_back(line["value"]);
    // Five calls leave three lines: the repeated 0.0 and the repeated 1.0 change nothing and are
    // not traced, and -2.0 is held to 0.0, which is a change from 1.0 and is traced as 0.0.
    EXPECT_EQ(traced, (std::vector<double>{0.0, 1.0, 0.0}));
}

// Rings a bell one second after its start, through a delayed call of its own operation.
class DelayedBell : public engine::Behaviour {
  public:
    // The count lives in the test, so it can still be read in the case that destroys the
    // behaviour. The operation is exposed here, before Start asks for it by name.
    explicit DelayedBell(int& rings) : rings_(rings) {
        Expose("Ring", [this] { ++rings_; });
    }
    void Start() override { Invoke("Ring", 1.0); }

  private:
    int& rings_;
};

struct DelayedCallCase {
    const char* name;
    // Runs once, one frame after the load and well before the call is due at 1.0 s. It is a plain
    // function pointer, so the cases can use only lambdas without captures.
    void (*meanwhile)(testing_support::World&, engine::Node& bell);
    int rings;
};
void PrintTo(const DelayedCallCase& c, std::ostream* os) { *os << c.name; }

class DelayedCallTest : public testing::TestWithParam<DelayedCallCase> {};

TEST_P(DelayedCallTest, RunsOnGameTimeWhateverTheNodeDoesUntilTheBehaviourGoes) {
    testing_support::World world;
    int rings = 0;
    LoadOneNodeScene<DelayedBell>(world, "bell", rings);
    world.Frame();
    GetParam().meanwhile(world, world.Get("bell"));
    world.RunFor(2.0);

    EXPECT_EQ(rings, GetParam().rings);
}

// Unlike a routine, a delayed call outlives the switching off of its node and still rings once. At
// time scale zero it stays pending for the whole run, and it goes with a destroyed node.
INSTANTIATE_TEST_SUITE_P(
    Engine, DelayedCallTest,
    testing::Values(DelayedCallCase{"LeftAlone", [](testing_support::World&, engine::Node&) {}, 1},
                    DelayedCallCase{
                        "NodeSwitchedOff",
                        [](testing_support::World&, engine::Node& bell) { bell.SetActive(false); },
                        1},
                    DelayedCallCase{"TimeScaleZero",
                                    [](testing_support::World& world, engine::Node&) {
                                        world.engine().SetTimeScale(0.0);
                                    },
                                    0},
                    DelayedCallCase{"NodeDestroyed",
                                    [](testing_support::World& world, engine::Node& bell) {
                                        world.engine().Destroy(&bell);
                                    },
                                    0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DelayedCallPauseTest, RunsOnceTheTimeScaleComesBack) {
    testing_support::World world;
    int rings = 0;
    LoadOneNodeScene<DelayedBell>(world, "bell", rings);
    world.Frame();
    world.engine().SetTimeScale(0.0);
    world.RunFor(3.0);
    world.engine().SetTimeScale(1.0);
    // The 3 s of pause count for nothing. These 0.9 s, with the frame before the pause, stay just
    // under the delay of 1.0 s, and the 0.2 s that follow pass it.
    world.RunFor(0.9);
    EXPECT_EQ(rings, 0);

    world.RunFor(0.2);
    EXPECT_EQ(rings, 1);
}

// Begins one kind of wait, of no length, in its start step or its first frame tick, and notes the
// frame it began in and the frame it ended in.
enum class WaitUsed { GameSeconds, RealSeconds, NextFrame, DelayedCall };
void PrintTo(const WaitUsed& c, std::ostream* os) {
    // Indexed by the enumerator's value, so the order must match WaitUsed. The table in
    // ZeroWaitName depends on the same order.
    constexpr const char* kNames[] = {"game seconds", "real seconds", "next frame", "delayed call"};
    *os << kNames[static_cast<int>(c)];
}
enum class BegunIn { Start, Tick };
void PrintTo(const BegunIn& c, std::ostream* os) {
    *os << (c == BegunIn::Start ? "begun in Start" : "begun in a tick");
}

class ZeroWait : public engine::Behaviour {
  public:
    ZeroWait(WaitUsed wait, BegunIn begunIn) : wait_(wait), begunIn_(begunIn) {
        Expose("Resume", [this] { Resumed(); });
    }
    // Zero stands for "not begun", which also keeps Update from beginning a second wait in later
    // ticks. This relies on the wait beginning in a frame numbered above zero.
    std::uint64_t begun = 0;
    std::uint64_t ended = 0;
    void Start() override {
        if (begunIn_ == BegunIn::Start) Begin();
    }
    void Update() override {
        if (begunIn_ == BegunIn::Tick && begun == 0) Begin();
    }

  private:
    void Begin() {
        begun = engine().time().frame;
        if (wait_ == WaitUsed::DelayedCall) {
            Invoke("Resume", 0.0);
        } else {
            StartCoroutine(Wait());
        }
    }
    void Resumed() { ended = engine().time().frame; }
    engine::Routine Wait() {
        switch (wait_) {
            case WaitUsed::GameSeconds:
                co_await engine::WaitForSeconds(0.0);
                break;
            case WaitUsed::RealSeconds:
                co_await engine::WaitForSecondsRealtime(0.0);
                break;
            // Only NextFrame gets here, because Begin sends DelayedCall to Invoke and never starts
            // this routine for it.
            default:
                co_await engine::NextFrame();
                break;
        }
        Resumed();
    }

    WaitUsed wait_;
    BegunIn begunIn_;
};

class ZeroWaitTest : public testing::TestWithParam<std::tuple<WaitUsed, BegunIn>> {};

TEST_P(ZeroWaitTest, EndsInTheFrameAfterTheOneItBeganIn) {
    testing_support::World world;
    const auto [wait, begunIn] = GetParam();
    auto* waiter = LoadOneNodeScene<ZeroWait>(world, "waiter", wait, begunIn);
    world.Frame(3);

    // Tells a wait that never began apart from one that ended in the wrong frame.
    ASSERT_NE(waiter->begun, 0u);
    // A wait of no length neither ends at once nor takes two frames: begun in frame 4, it ends in
    // frame 5, in whichever step of the frame it began.
    EXPECT_EQ(waiter->ended, waiter->begun + 1);
}

// Joins both parameters into one name: real seconds begun in a tick give "RealSecondsFromTick".
std::string ZeroWaitName(const testing::TestParamInfo<ZeroWaitTest::ParamType>& info) {
    static const char* const kWaits[] = {"GameSeconds", "RealSeconds", "NextFrame", "DelayedCall"};
    return std::string(kWaits[static_cast<int>(std::get<0>(info.param))]) +
           (std::get<1>(info.param) == BegunIn::Start ? "FromStart" : "FromTick");
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ZeroWaitTest,
    testing::Combine(testing::Values(WaitUsed::GameSeconds, WaitUsed::RealSeconds,
                                     WaitUsed::NextFrame, WaitUsed::DelayedCall),
                     testing::Values(BegunIn::Start, BegunIn::Tick)),
    ZeroWaitName);

// Counts its physics ticks.
class PhysicsTicks : public engine::Behaviour {
  public:
    int ticks = 0;
    void FixedUpdate() override { ++ticks; }
};

// The ticks are counted from the load, not from the tested frame alone. The case that counts no
// time expects 0, so the frame before it must not have ticked.
struct FrameLengthCase {
    const char* name;
    double handed;   // the real time the front end hands the engine for one frame
    double counted;  // the time the frame advances
    int physicsTicks;
};
void PrintTo(const FrameLengthCase& c, std::ostream* os) { *os << c.name; }

class FrameLengthTest : public testing::TestWithParam<FrameLengthCase> {};

// The fixed frame before the one under test leaves 1/60 s for the physics step, which that frame
// adds to.
TEST_P(FrameLengthTest, OneFrameCountsAtMostTheMaximumFrameTime) {
    testing_support::World world;
    auto* physics = LoadOneNodeScene<PhysicsTicks>(world, "physics");
    world.Frame();
    // A copy, since the engine's own time moves on with the step below and the differences need
    // the old values.
    const engine::Time before = world.engine().time();

    world.engine().Step(GetParam().handed);

    const engine::Time& after = world.engine().time();
    EXPECT_NEAR(after.gameTime - before.gameTime, GetParam().counted, 1e-12);
    EXPECT_NEAR(after.realTime - before.realTime, GetParam().counted, 1e-12);
    EXPECT_NEAR(after.deltaTime, GetParam().counted, 1e-12);
    EXPECT_EQ(physics->ticks, GetParam().physicsTicks);
}

constexpr double kMax = engine::Time::kMaxDeltaTime;

// Time beyond the maximum is dropped, not caught up later in the frame: 3 s and an hour both
// advance the clocks by kMax and give the same 5 ticks as kMax itself. A negative time counts as
// zero.
INSTANTIATE_TEST_SUITE_P(Engine, FrameLengthTest,
                         testing::Values(FrameLengthCase{"OneFixedFrame", 1.0 / 60.0, 1.0 / 60.0,
                                                         1},
                                         FrameLengthCase{"TheMaximum", kMax, kMax, 5},
                                         FrameLengthCase{"ThreeSecondsStalled", 3.0, kMax, 5},
                                         FrameLengthCase{"AnHourAsleep", 3600.0, kMax, 5},
                                         FrameLengthCase{"ClockWentBack", -1.0, 0.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
