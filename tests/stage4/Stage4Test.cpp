// Stage 4 played as a player: the syringe over the plate, three pushes of its handle, the plate
// into the microscope.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "platform/engine/Image.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using testing_support::kFrameSlack;
using testing_support::TreatmentPlay;
using testing_support::World;

// Stages 1 to 3 of the microscope route played by the autoplay player.
class Stage4 : public ::testing::Test {
  protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs its checks from a
    // wrong stage.
    void SetUp() override {
        play.Start(2, 0);
        ASSERT_TRUE(play.PlayUntilStage(4));
    }

    GameManager& gm() { return play.gm(); }
    Node& Hint(int group, int child) {
        return *gm().Scene4HandPointers->GetChild(group)->GetChild(child);
    }
    Node& PlateHint() { return *gm().Scene4HandPointers->GetChild(1); }
    // The syringe exists as two nodes: this one on the tray and SyringInUse over the plate. The
    // tests follow the hand-over between them by their switch times.
    Node& TraySyringe() { return *gm().syringIdleAnimation->node(); }
    Node& SyringInUse() { return *gm().scene4ToolUse->GetChild(0); }
    Node& SyringHandle() { return *SyringInUse().GetChild(0); }
    Node& BloodInSyring() { return *SyringInUse().GetChild(2); }
    Node& PlateBlood() { return *gm().plateBloodIdleAnimation->node(); }
    // Reads x alone; the test of single pushes checks that y stays equal to it.
    float DropScale() { return PlateBlood().localScale().x; }
    // Taps the handle `times` times, `apart` seconds from one tap to the next.
    void PushHandle(int times, double apart = 0.4) {
        // The wait also follows the last tap, so three pushes at 0.3 s return 0.3 s after the
        // third. With `apart` at 0 no wait is asked for between taps.
        for (int push = 0; push < times; ++push) {
            world.Tap(SyringHandle());
            world.RunFor(apart);
        }
    }
    void DropPlate() { play.Drop(*gm().plateIdleAnimation->node(), "Plate_Collider"); }
    // Counts the recorded switch-ons of this node's path, which shows a repeated switch-on that a
    // look at the final state would miss.
    int SwitchOns(const Node& node) {
        int n = 0;
        for (const auto& e : world.Trace("active"))
            n += e["node"] == node.Path() && e["on"] == true;
        return n;
    }

    World world;
    TreatmentPlay play{world};
};

TEST_F(Stage4, SyringeGoesOverThePlateAndOffersItsHandle) {
    play.Drop(TraySyringe(), "Syring_Collider");
    const double contact = world.ClipAt("SyringIdleAttachAnim");
    // A negative time stands for a clip that did not play, so the test stops here instead of
    // comparing later times with a meaningless contact.
    ASSERT_GE(contact, 0.0) << "the syringe never touched its place";
    for (const char* clip : {"SyringUseAnim", "SyringHandleUseAnim", "SyringCoverUseAnim"}) {
        // The clips start at the moment of contact itself, hence the tiny tolerance; steps that
        // come after a delay are compared with kFrameSlack instead.
        EXPECT_NEAR(world.ClipAt(clip), contact, 1e-9) << clip;
    }
    EXPECT_TRUE(gm().syringUsed);
    EXPECT_FALSE(Hint(0, 1).activeSelf());
    EXPECT_FALSE(SyringInUse().activeSelf()) << "the syringe is in use only after 1 s";

    // Runs just past the last delayed step: the tray syringe goes off at 0.9 s, and the syringe in
    // use and its handle hint come on at 1.0 s.
    world.RunFor(1.1);
    EXPECT_NEAR(world.SwitchedAt(*TraySyringe().GetChild(0), false), contact + 0.9, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(TraySyringe(), false), contact + 0.9, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(SyringInUse(), true), contact + 1.0, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(Hint(0, 2), true), contact + 1.0, kFrameSlack);
    EXPECT_TRUE(PlateBlood().activeInHierarchy())
        << "the syringe shows the drop on the plate when it starts";
}

// Three pushes, each growing the drop by a quarter a quarter of a second after it; the third
// empties the syringe, sends it back to the tray and frees the plate.
TEST_F(Stage4, EachPushGrowsTheDropAndTheThirdFinishesTheSyringe) {
    ASSERT_TRUE(play.PlayUntil("push the syringe handle"));
    const float start = DropScale();
    for (int push = 1; push <= 3; ++push) {
        world.Tap(SyringHandle());
        EXPECT_EQ(world.ClipCount("SyringHandlePush" + std::to_string(push) + "Anim"), 1)
            << "push " << push;
        // The two waits straddle the growth at 0.25 s. For push 2 the scale is still start + 0.25
        // after 0.2 s and has become start + 0.5 after 0.3 s.
        world.RunFor(0.2);
        EXPECT_FLOAT_EQ(DropScale(), start + 0.25f * static_cast<float>(push - 1))
            << "too early, push " << push;
        world.RunFor(0.1);
        EXPECT_FLOAT_EQ(DropScale(), start + 0.25f * static_cast<float>(push)) << "push " << push;
        EXPECT_FLOAT_EQ(PlateBlood().localScale().y, PlateBlood().localScale().x);
    }
    EXPECT_EQ(world.SoundCount("BloodDropOnMicroscopePlate"), 3);

    // The loop has already run 0.3 s past this push, so the plate is still locked here. The 1.2 s
    // below brings the total to 1.5 s, beyond the finish at 1.25 s.
    const double third = world.ClipAt("SyringHandlePush3Anim");
    EXPECT_FLOAT_EQ(BloodInSyring().GetComponent<engine::Image>()->fillAmount(), 0.0f);
    EXPECT_NEAR(world.SwitchedAt(Hint(0, 2), false), third, 1e-9);
    EXPECT_TRUE(gm().plateUsed) << "the plate is freed only 1.25 s after the third push";

    world.RunFor(1.2);
    // The plate hint comes 0.25 s before the plate itself is freed, so a visible hint does not yet
    // mean that the plate can be used.
    EXPECT_NEAR(world.SwitchedAt(PlateHint(), true), third + 1.0, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(BloodInSyring(), false), third + 1.25, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(TraySyringe(), true), third + 1.25, kFrameSlack);
    EXPECT_NEAR(world.ClipAt("SyringIdleDeAttachAnim"), third + 1.25, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(SyringInUse(), false), third + 1.25, kFrameSlack)
        << "the syringe over the plate goes as its copy comes back to the tray";
    EXPECT_FALSE(gm().plateUsed);
}

TEST_F(Stage4, QuickPushesOverlapAndStillFinish) {
    ASSERT_TRUE(play.PlayUntil("push the syringe handle"));
    const float start = DropScale();
    // The taps follow one another before the first growth is due. The drop must still gain 3 ×
    // 0.25 = 0.75, so a new push may not cancel the pending growth of the one before.
    PushHandle(3, 0.0);
    world.RunFor(0.3);
    EXPECT_FLOAT_EQ(DropScale(), start + 0.75f);
    world.RunFor(1.3);
    EXPECT_FALSE(gm().plateUsed);
    EXPECT_EQ(world.ClipCount("SyringIdleDeAttachAnim"), 1);
}

// Later pushes, while the syringe is still over the plate, play the drop sound and the last push
// clip and grow the drop, but the syringe does not complete again.
TEST_F(Stage4, PushesAfterTheThirdDoNotFinishAgain) {
    ASSERT_TRUE(play.PlayUntil("push the syringe handle"));
    const float start = DropScale();
    // Counting from the first tap, the third push falls at about 0.6 s and the syringe finishes at
    // about 1.85 s, so the two extra pushes at 0.9 s and 1.2 s still find it over the plate.
    PushHandle(3, 0.3);
    PushHandle(2, 0.3);
    // Long enough to expose a second finish: one started by the fifth push would come 1.25 s after
    // it, and the test looks 1.8 s after it.
    world.RunFor(1.5);

    // Pushes four and five share this clip, so the clip number stops rising at 4 while the drop
    // goes on growing, to 5 × 0.25 = 1.25 in all.
    EXPECT_EQ(world.ClipCount("SyringHandlePush4Anim"), 2);
    EXPECT_EQ(world.SoundCount("BloodDropOnMicroscopePlate"), 5);
    EXPECT_FLOAT_EQ(DropScale(), start + 1.25f);
    EXPECT_EQ(world.ClipCount("SyringIdleDeAttachAnim"), 1);
    EXPECT_EQ(SwitchOns(PlateHint()), 1) << "the plate hint is shown once";
}

TEST_F(Stage4, PlateWaitsForTheSyringeThenEndsTheStage) {
    Node& plate = *gm().plateIdleAnimation->node();
    const engine::Vec3 home = plate.position();
    // Tried before the syringe has been used, when the plate must start no clip and end up where
    // it was.
    DropPlate();
    EXPECT_EQ(world.ClipCount("PlateIdleAnim"), 0)
        << "the plate moved while the syringe was not done";
    EXPECT_EQ(plate.position(), home);

    ASSERT_TRUE(play.PlayUntil("put the plate under the microscope"));
    DropPlate();
    const double contact = world.ClipAt("PlateIdleAnim");
    ASSERT_GE(contact, 0.0) << "the freed plate never reached the microscope";
    EXPECT_NEAR(world.ClipAt("PlateUseAnim"), contact, 1e-9);
    EXPECT_NEAR(world.ClipAt("BloodIdleAnim"), contact, 1e-9);
    // The flag that locked the plate during the syringe step is set again on contact, now because
    // the plate has been placed.
    EXPECT_TRUE(gm().plateUsed);

    world.RunFor(1.0);
    Node& inMicroscope = *gm().scene4ToolUse->GetChild(2);
    EXPECT_NEAR(world.SwitchedAt(inMicroscope, true), contact + 0.9, kFrameSlack);
    EXPECT_NEAR(world.SoundAt("PlateOnMicroScope"), contact + 0.9, kFrameSlack);
    // The stage counts as complete within 1 s of contact, well before the pop-up shows.
    EXPECT_TRUE(gm().scene4AllTasksComplete);
    EXPECT_FALSE(plate.GetComponent<ToolDraging>()->enabled());

    // Brings the time since contact to 3.6 s, just past the pop-up at 0.9 + 2.5 = 3.4 s.
    world.RunFor(2.6);
    EXPECT_NEAR(world.SwitchedAt(*gm().popUp, true), contact + 0.9 + 2.5, kFrameSlack);
    EXPECT_EQ(gm().popUpPatientDetail->text(), "Check patient blood.")
        << "stage 4 keeps the stage-3 text";
    // Lets the autoplay player carry on from the pop-up, which shows that the stage leads into
    // stage 5 and that its scene is switched off on the way.
    ASSERT_TRUE(play.PlayUntilStage(5));
    EXPECT_FALSE(gm().scene4->activeInHierarchy());
    EXPECT_THAT(world.AssetWarnings(), ::testing::IsEmpty());
}

}  // namespace
