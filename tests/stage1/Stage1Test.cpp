// Stage 1 played as a player: the blood-pressure pump, the thermometer and the stethoscope.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "game/GameManager.h"
#include "platform/engine/Button.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using testing_support::kFrameSlack;
using testing_support::TreatmentPlay;
using testing_support::World;

// Patient 3, so that every per-patient clip name is composed with "Character4".
constexpr int kPatient = 3;

// Starts the stage for kPatient before each test and offers short ways to its nodes. The world is
// declared before play because play is built on it and must be destroyed first.
class Stage1 : public ::testing::Test {
  protected:
    void SetUp() override { play.Start(kPatient); }

    GameManager& gm() { return play.gm(); }
    // The tests below use child 0 for the pump machine, 2 for the thermometer and 4 for the
    // stethoscope, while the hint groups run 0, 1, 2 for the same tools.
    Node& ToolUse(int child) { return *gm().characterToolUse[kPatient]->GetChild(child); }
    Node& Hints(int group) {
        return *gm().scene1charactersToolhandPointers[kPatient]->GetChild(group);
    }
    Node& Needle() { return *ToolUse(0).Find("gauge/NeddleAnimation"); }
    std::vector<std::string> NeedleClips() { return world.ClipsOn(Needle().Path()); }

    // The default gap of 0.4 s is longer than the pump's 0.3 s lock, so each press counts. The gap
    // is also waited after the last press: three presses take about 1.2 s.
    void PressPump(int presses, double apart = 0.4) {
        for (int i = 0; i < presses; ++i) {
            world.Tap(play.Pump());
            world.RunFor(apart);
        }
    }

    World world;
    TreatmentPlay play{world};
};

TEST_F(Stage1, ThreePressesApartFinishTheMachineOneSecondAfterTheThird) {
    ASSERT_TRUE(play.PlayUntil("press the pump"));
    EXPECT_TRUE(ToolUse(0).activeInHierarchy());
    EXPECT_TRUE(Hints(0).GetChild(2)->activeInHierarchy())
        << "the press-the-pump hint shows when the pump starts";

    PressPump(3);
    // With the 0.4 s already waited inside PressPump, this ends about 1.4 s after the third press,
    // past the completion due at 1.0 s.
    world.RunFor(1.0);

    EXPECT_EQ(NeedleClips(),
              (std::vector<std::string>{"NeddleAnim1", "NeddleAnim2", "NeddleAnim3"}));
    const double left = world.ClipAt("Character4BP-MachineDeAttachAnim");
    // A negative time would make the differences below meaningless, so the test stops here
    // instead.
    ASSERT_GE(left, 0.0);
    EXPECT_NEAR(left - world.ClipAt("NeddleAnim3"), 1.0, kFrameSlack);
    EXPECT_EQ(world.SoundCount("BPMachinePress"), 3);
    EXPECT_FALSE(ToolUse(0).activeSelf());
    EXPECT_FALSE(Hints(0).activeSelf());
    EXPECT_TRUE(Hints(1).activeInHierarchy()) << "the thermometer's hint follows";
    EXPECT_TRUE(gm().bpMachineUsed);
    EXPECT_FALSE(gm().thermometerUsed);
    EXPECT_GE(world.SoundAt("ToolComplete", left), left);
}

// The player presses the pump again at once: the second tap lands on the pressed-too-fast
// control that lies over the pump during its 0.3 s lock.
class PressedTooFast : public Stage1, public ::testing::WithParamInterface<int> {};

TEST_P(PressedTooFast, SwingsTheNeedleBackByTheCountAndPausesThePumpForTwoAndAHalfSeconds) {
    const int counted = GetParam();
    ASSERT_TRUE(play.PlayUntil("press the pump"));
    // One press fewer, because the last counted press must not be followed by the usual 0.4 s
    // wait. With a count of 2 the needle plays NeddleAnim1 and NeddleAnim2, then NeddleBackAnim2
    // for the tap that came too soon.
    PressPump(counted - 1);
    world.Tap(play.Pump());
    world.RunFor(0.2);  // still inside the 0.3 s lock
    world.Tap(play.Pump());

    std::vector<nlohmann::json> taps;
    for (const auto& e : world.Trace("input")) {
        if (e["kind"] == "tap") taps.push_back(e);
    }
    ASSERT_FALSE(taps.empty());
    // Both taps were aimed at the pump; the trace tells which node took the last one. Without this
    // check the test would not show that the control lying over the pump was hit.
    EXPECT_EQ(taps.back()["node"], gm().characterToolUse[kPatient]->Path() +
                                       "/bpMachine/pump/pressingTooMuchPumpObject");
    std::vector<std::string> expected;
    for (int n = 1; n <= counted; ++n) expected.push_back("NeddleAnim" + std::to_string(n));
    expected.push_back("NeddleBackAnim" + std::to_string(counted));
    EXPECT_EQ(NeedleClips(), expected);
    const double warned = world.SoundAt("BPMachineWarning");
    ASSERT_GE(warned, 0.0);
    EXPECT_TRUE(gm().slowDown->activeInHierarchy());

    // Presses during the penalty only flash the pump.
    world.RunFor(0.4);
    PressPump(2);
    EXPECT_EQ(NeedleClips(), expected);
    // The pump's button stays clickable during the penalty, so the presses above did reach it and
    // were left uncounted.
    EXPECT_TRUE(play.Pump().GetComponent<engine::Button>()->clickable());

    // The penalty has now run for 0.4 s, two presses of 0.4 s each and this 1.5 s, about 2.7 s in
    // all, which is just past the 2.5 s checked next.
    world.RunFor(1.5);
    EXPECT_NEAR(world.SwitchedAt(*gm().slowDown, false) - warned, 2.5, kFrameSlack);

    // The count starts again at 1.
    PressPump(3);
    world.RunFor(1.0);
    for (int n = 1; n <= 3; ++n) expected.push_back("NeddleAnim" + std::to_string(n));
    EXPECT_EQ(NeedleClips(), expected);
    EXPECT_TRUE(gm().bpMachineUsed);
}

// Counts of 1 and 2 are the ones that can be swung back; the third press finishes the machine, and
// tapping on after it is tested separately below.
INSTANTIATE_TEST_SUITE_P(AfterCountedPresses, PressedTooFast, ::testing::Values(1, 2));

TEST_F(Stage1, PressesAfterTheThirdNeitherWarnNorCompleteTwice) {
    ASSERT_TRUE(play.PlayUntil("press the pump"));
    PressPump(2);
    world.Tap(play.Pump());
    world.Tap(play.Pump());  // inside the lock of the third press: the control is there but inert
    world.RunFor(0.4);
    world.Tap(play.Pump());  // a fourth press before completion
    world.RunFor(1.0);

    EXPECT_EQ(world.SoundCount("BPMachineWarning"), 0);
    EXPECT_FALSE(gm().slowDown->activeInHierarchy());
    // The second NeddleAnim3 belongs to the fourth press, made after the lock had ended. The tap
    // inside the lock adds no clip at all.
    EXPECT_EQ(NeedleClips(), (std::vector<std::string>{"NeddleAnim1", "NeddleAnim2", "NeddleAnim3",
                                                       "NeddleAnim3"}));
    EXPECT_EQ(world.ClipCount("Character4BP-MachineDeAttachAnim"), 1);
}

TEST_F(Stage1, TheThermometerFinishesFiveSecondsAfterItAppearsOnceEvenWhenDroppedTwice) {
    ASSERT_TRUE(play.PlayUntil("drop the thermometer in the mouth"));
    Node& icon = *gm().thermometerIdleAnimation->node();
    const Node& mouth = play.Target("Thermometer_Collider");
    play.Drop(icon, "Thermometer_Collider");
    world.RunFor(0.6);
    // The input block took the release, so the icon is still at the mouth: out and in again.
    world.DragAlong(icon, {mouth.position().xy() + engine::Vec2{400, 0}, mouth.position().xy()});
    EXPECT_EQ(world.SoundCount("ThermometerAttach"), 2);
    // Together with the 0.6 s above this runs well past the five seconds, so that a second routine
    // begun by the second drop would have time to show in the counts.
    world.RunFor(6.0);

    EXPECT_EQ(world.SoundCount("ThermometerTemperatureRising"), 1);
    EXPECT_EQ(world.ClipCount("ThermometerFillAnim"), 1);
    EXPECT_EQ(world.ClipCount("ThermometerDisableAnim"), 1);
    EXPECT_EQ(world.ClipCount("Character4ThermometerDeAttachAnim"), 1);
    // Takes the first time the tool was shown, because the five seconds run from the first drop
    // and must not start over with the second.
    const double shown = world.FirstSwitchedAt(ToolUse(2), true);
    const double hidden = world.SwitchedAt(ToolUse(2), false);
    ASSERT_GE(hidden, 0.0);
    EXPECT_NEAR(hidden - shown, 5.0, kFrameSlack);
    EXPECT_TRUE(gm().thermometerUsed);
    EXPECT_FALSE(gm().sthetoscopeUsed);
    EXPECT_TRUE(Hints(2).activeInHierarchy());
}

TEST_F(Stage1, TheStethoscopeShowsTheHeartbeatAndEndsTheStage) {
    ASSERT_TRUE(play.PlayUntil("drop the stethoscope on the chest"));
    // Set to a value that is neither 0.02 nor 0.1, so both later checks can pass only if the stage
    // itself changes the volume.
    MusicManager::instance->MusicVolume = 0.5f;
    play.Drop(*gm().sthethoscopeIdleAnimation->node(), "Sthethoscope_Collider");
    world.RunFor(1.0);
    EXPECT_FLOAT_EQ(MusicManager::instance->MusicVolume, 0.02f);
    // Dropped again before the stage ends: the contact replays, the routines do not.
    play.Drop(*gm().sthethoscopeIdleAnimation->node(), "Sthethoscope_Collider");
    world.RunFor(6.0);
    EXPECT_FLOAT_EQ(MusicManager::instance->MusicVolume, 0.1f);
    // The pop-up is due 5.5 + 1.5 + 2.5 = 9.5 s after the tool first shows; the three waits add up
    // to 11 s.
    world.RunFor(4.0);

    const double shown = world.FirstSwitchedAt(ToolUse(4), true);
    const double heartbeat = world.ClipAt("HeartBeat-MoniterAnim");
    const double ended = world.ClipAt("SthethocopeDeAttachAnim");
    const double popUp = world.SwitchedAt(*gm().popUp, true);
    ASSERT_GE(heartbeat, 0.0);
    ASSERT_GE(ended, 0.0);
    ASSERT_GE(popUp, 0.0);
    EXPECT_NEAR(heartbeat - shown, 5.5, kFrameSlack);
    EXPECT_NEAR(ended - heartbeat, 1.5, kFrameSlack);
    EXPECT_NEAR(popUp - ended, 2.5, kFrameSlack);
    // Two contacts give two use clips, but the heartbeat clip and its sound come once, which shows
    // that the second drop did not start the routine again.
    EXPECT_EQ(world.ClipCount("Character4SthethoscopeUseAnim"), 2);
    EXPECT_EQ(world.ClipCount("HeartBeat-MoniterAnim"), 1);
    EXPECT_EQ(world.SoundCount("HeartBeatMoniter"), 1);
    EXPECT_TRUE(gm().scene1AllTasksComplete);
    EXPECT_TRUE(gm().sthetoscopeUsed);
    EXPECT_EQ(world.TextsOf(gm().popUpPatientDetail->node()->Path()),
              (std::vector<std::string>{"Patient has high blood pressure and temperature."}));
}

TEST_F(Stage1, PlaysThroughWithEveryClipItAsksForAndOpensStage2) {
    ASSERT_TRUE(play.PlayUntilStage(2));
    // Compared with an empty list rather than by size, so that a failure prints the warnings
    // themselves.
    EXPECT_EQ(world.AssetWarnings(), std::vector<std::string>{});
    EXPECT_FALSE(gm().scene1->activeSelf());
    EXPECT_TRUE(gm().scene2->activeInHierarchy());
}

}  // namespace
