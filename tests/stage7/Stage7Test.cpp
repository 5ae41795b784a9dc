// Stage 7 played as a player: blood drawn from the tube with the plunger injection, one drop
// let fall into tubes O, B and A in turn with the drop injection, then the timer and the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using testing_support::kFrameSlack;
using testing_support::TreatmentPlay;
using testing_support::World;

constexpr const char* kResult =
    "Patient blood group is A, and we have found some deadly bacterias in patient blood.";
// Indexed like Tube(): 0 is tube O, 1 is B and 2 is A, the order in which the tubes take their
// drops. kAttachClips follows the same order.
constexpr const char* kDropClips[3] = {"DropInTestTubeO", "DropInTestTubeB", "DropInTestTubeA"};
constexpr const char* kAttachClips[3] = {"InjectionWithButtonAttachTestTubeOAnim",
                                         "InjectionWithButtonAttachTestTubeBAnim",
                                         "InjectionWithButtonAttachTestTubeAAnim"};

// Stages 1 to 3 of the blood-group route played by the autoplay player.
class Stage7 : public ::testing::Test {
  protected:
    // Done here and not in a constructor because ASSERT_TRUE needs a function that returns void;
    // when it fails here, GoogleTest skips the test body.
    void SetUp() override {
        play.Start(0, 1);
        ASSERT_TRUE(play.PlayUntilStage(7));
    }

    GameManager& gm() { return play.gm(); }
    // Hint 1 asks for the plunger push, 2 comes up with the drop injection, and 4 comes up when
    // tube B is next.
    Node& Hint(int k) { return *gm().scene7HandPointers->GetChild(0)->GetChild(k); }
    Node& Tube(int k) { return *gm().testingTube.at(k); }
    Node& BloodTestInjection() { return *gm().scene7ToolUse->GetChild(0); }
    float TubeFill() { return gm().testTubeFill->GetComponent<engine::Image>()->fillAmount(); }
    // Picks the flag through a member pointer; the game's flags count from 1 and the tubes here
    // from 0. A flag is up while the injection rests at its tube and down again after the drop.
    bool Resting(int tube) {
        const bool GameManager::*flags[] = {&GameManager::injectionCollideWithTestTube1,
                                            &GameManager::injectionCollideWithTestTube2,
                                            &GameManager::injectionCollideWithTestTube3};
        return gm().*flags[tube];
    }
    // Carries the drop injection slowly to tube 0 (O), 1 (B) or 2 (A), as a finger would, so that
    // it touches the tube at the tube's edge, and waits for the tube's press hint.
    void CarryDropInjectionTo(int tube) {
        world.DragAlong(*gm().injectionWithButton,
                        {play.Target("TestingTube" + std::to_string(tube + 1)).position().xy()},
                        true, 40);
        // Tests that expect a refusal also come through here, and the wait gives a wrongly
        // accepted arrival time to start its clip.
        world.RunFor(1.1);
    }
    void PressDropButton() { world.Tap(*gm().injectionWithButton->GetChild(0)); }
    // The drop injection carried to the tube and its button pressed; returns the drop's time.
    double DropInto(int tube) {
        CarryDropInjectionTo(tube);
        // EXPECT is used because ASSERT cannot return from a function that gives a double. The
        // press hints are two apart: tubes 0, 1 and 2 have hints 3, 5 and 7.
        EXPECT_TRUE(Hint(3 + 2 * tube).activeSelf()) << "press hint over tube " << tube;
        // Taken before the tap, which may itself run frames, so searches from this time include
        // the drop.
        const double at = world.now();
        PressDropButton();
        return at;
    }

    World world;
    TreatmentPlay play{world};
};

// However fast the plunger is pushed to the top, the tube is drained and the stage goes on.
class Stage7Plunger : public Stage7, public ::testing::WithParamInterface<int> {};

TEST_P(Stage7Plunger, DrainsTheTubeToItsMinimumAndBringsTheDropInjection) {
    const int frames = GetParam();
    ASSERT_TRUE(play.PlayUntil("push the plunger to draw the blood"));
    ASSERT_TRUE(BloodTestInjection().activeInHierarchy());
    ASSERT_TRUE(Hint(1).activeSelf());
    EXPECT_FALSE(gm().tripleStandWithTestTube->activeSelf());

    const double pushed = world.now();
    // 300 scene units in 20, 2 or 1 frames make 15, 150 or 300 per frame, so the fast pushes cross
    // the stroke in one or two steps.
    world.DragAlong(BloodTestInjection(),
                    {BloodTestInjection().position().xy() + engine::Vec2{0, 300}}, true, frames);
    world.Frame(2);
    EXPECT_LE(TubeFill(), 0.5f);
    EXPECT_FALSE(Hint(1).activeSelf()) << "the push hint goes once the blood is drawn";

    // Covers the move aside and the 1.0 s that follows it before the three-tube stand appears,
    // both measured below.
    world.RunFor(2.2);
    const double side = world.ClipAt("InjectionSliderOnTheSideAnim", pushed);
    ASSERT_GE(side, 0.0) << "the plunger injection moves aside";
    EXPECT_GE(world.ClipAt("SingleTestTubeStandAnim", pushed), 0.0);
    EXPECT_GE(world.ClipAt("SingleTestTubeGoneAnim", pushed), 0.0);
    EXPECT_TRUE(gm().tripleStandWithTestTube->activeInHierarchy());
    EXPECT_TRUE(gm().injectionWithButton->activeInHierarchy());
    EXPECT_TRUE(Hint(2).activeInHierarchy());
    EXPECT_FALSE(BloodTestInjection().activeSelf());
    EXPECT_NEAR(world.SwitchedAt(*gm().tripleStandWithTestTube, true) - side, 1.0, kFrameSlack);
}

INSTANTIATE_TEST_SUITE_P(Pushes, Stage7Plunger, ::testing::Values(20, 2, 1), [](const auto& info) {
    return "in" + std::to_string(info.param) + "frames";
});

TEST_F(Stage7, TubesBAndAIgnoreTheDropInjectionUntilTheTubeBeforeHadItsDrop) {
    ASSERT_TRUE(play.PlayUntil("take the drop injection to tube O"));
    const double start = world.now();

    // Nothing to drop into yet: the button does nothing.
    PressDropButton();
    world.Frame();
    EXPECT_EQ(world.ClipCount(kDropClips[0], start), 0);

    // Both later tubes are tried before O has its drop. Tube A is tried again once O is done,
    // since O's drop must unlock B alone.
    for (int tube : {1, 2}) {
        CarryDropInjectionTo(tube);
        EXPECT_FALSE(Resting(tube)) << "tube " << tube << " before tube O's drop";
        EXPECT_EQ(world.ClipCount(kAttachClips[tube], start), 0);
    }
    const double o = DropInto(0);
    EXPECT_EQ(world.ClipCount(kDropClips[0], o), 1);
    EXPECT_TRUE(Tube(0).GetChild(0)->activeSelf());
    EXPECT_TRUE(Tube(0).GetChild(2)->activeSelf());
    EXPECT_FALSE(Resting(0));
    // The injection cannot be carried for about three seconds after a drop; without this wait the
    // refusals below would prove nothing about the order of the tubes.
    world.RunFor(3.1);

    CarryDropInjectionTo(2);
    EXPECT_FALSE(Resting(2)) << "tube A before tube B's drop";
    EXPECT_EQ(world.ClipCount(kAttachClips[2], start), 0);
    CarryDropInjectionTo(0);
    EXPECT_FALSE(Resting(0)) << "tube O takes one drop only";
    const double b = DropInto(1);
    EXPECT_EQ(world.ClipCount(kDropClips[1], b), 1);
    EXPECT_TRUE(Tube(1).GetChild(2)->activeSelf());
    world.RunFor(3.1);

    const double a = DropInto(2);
    EXPECT_EQ(world.ClipCount(kDropClips[2], a), 1);
    EXPECT_TRUE(Tube(2).GetChild(0)->activeSelf());
    world.RunFor(0.5);
    PressDropButton();
    world.RunFor(0.5);
    EXPECT_EQ(world.ClipCount(kDropClips[2], a), 1)
        << "after the drop into A the button no longer responds";
    // One sound for each of the three drops: the press with no tube and the repeated press over A
    // add none.
    EXPECT_EQ(world.SoundCount("BloodDropOnMicroscopePlate", start), 3);
}

TEST_F(Stage7, TheDropInjectionStaysPutFromATubeUntilThreeSecondsAfterItsDrop) {
    ASSERT_TRUE(play.PlayUntil("take the drop injection to tube O"));
    const double o = DropInto(0);
    // Runs to 2.7 s after the drop however long the tap took: had it used 0.1 s, this would run
    // for 2.6 s.
    world.RunFor(2.7 - (world.now() - o));
    play.Drop(*gm().injectionWithButton, "TestingTube2");
    EXPECT_FALSE(Resting(1)) << "2.7 s after the drop it cannot be carried yet";
    // Takes the time to at least 3.2 s after the drop, beyond the three-second hold.
    world.RunFor(0.5);
    EXPECT_TRUE(Hint(4).activeSelf());
    CarryDropInjectionTo(1);
    EXPECT_TRUE(Resting(1));
    // Counted from the drop into O, so the early attempt is included and must have left no clip.
    EXPECT_EQ(world.ClipCount(kAttachClips[1], o), 1);
}

TEST_F(Stage7, ResultAtThreeSecondsAndThePopUpAtNineAfterTheDropIntoA) {
    ASSERT_TRUE(play.PlayUntil("press the drop button over tube A"));
    const double a = world.now();
    PressDropButton();
    // Half a second longer than the last event checked, the pop-up at 11.5 s.
    world.RunFor(12.0);

    GameManager& g = gm();
    Node& timer = *g.scene7ToolUse->GetChild(2);
    EXPECT_NEAR(world.ClipAt("InjectionWithButtonDeAttachTestTubeAAnim", a) - a, 2.0, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(timer, true) - a, 3.0, kFrameSlack);
    for (int tube : {0, 1}) {
        // The whole trace is searched, so finding exactly one clip also means that no result was
        // shown early.
        const std::vector<std::string> results = world.ClipsOn(Tube(tube).Path());
        ASSERT_EQ(results.size(), 1u) << "tube " << tube << " shows its result";
        EXPECT_EQ(results[0], Tube(tube).GetComponent<engine::ClipPlayer>()->defaultClip()->name);
    }
    EXPECT_TRUE(world.ClipsOn(Tube(2).Path()).empty()) << "tube A shows no result";
    EXPECT_NEAR(world.SoundAt("StopWatch", a) - a, 5.0, kFrameSlack);
    EXPECT_NEAR(world.SoundAt("ThermometerTemperatureRisingStop", a) - a, 9.0, kFrameSlack);
    EXPECT_NEAR(world.FirstTime("text", "text", kResult) - a, 9.0, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(*g.popUp, true, a) - a, 11.5, kFrameSlack);
    EXPECT_TRUE(g.scene7AllTasksComplete);
    for (const char* attach : kAttachClips)
        EXPECT_EQ(world.ClipCount(attach), 1) << attach << ": one arrival per tube";

    // Back on the table for good: it no longer follows the finger.
    const engine::Vec3 table = g.injectionWithButton->position();
    // The finger stays down, so the position is read during the drag; after a release, a tool that
    // followed and then returned would look the same as one that had not moved.
    world.DragAlong(*g.injectionWithButton, {table.xy() + engine::Vec2{0, 200}}, false);
    EXPECT_EQ(g.injectionWithButton->position(), table);
    // Ends the press left open above before the player goes on to stage 6.
    world.PointerUp(world.ScreenPointOf(*g.injectionWithButton));

    std::vector<std::string> clipWarnings;
    for (const std::string& w : world.Warnings()) {
        if (w.find("scene7") != std::string::npos) clipWarnings.push_back(w);
    }
    EXPECT_TRUE(clipWarnings.empty()) << clipWarnings.front();

    ASSERT_TRUE(play.PlayUntilStage(6)) << "stage 6 follows the blood-group test";
    EXPECT_FALSE(g.scene7->activeInHierarchy());
}

}  // namespace
