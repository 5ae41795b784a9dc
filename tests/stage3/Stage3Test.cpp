// Stage 3 played as a player: tourniquet, squeeze, veins, wipe, drip, blood bottle, bag, drip
// removal and the loosened tourniquet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using engine::Vec2;
using testing_support::kFrameSlack;
using testing_support::TreatmentPlay;
using testing_support::World;

// Stages 1 and 2 played by the autoplay player; each test plays on by it up to its case.
class Stage3 : public ::testing::Test {
  protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a game that
    // did not reach stage 3.
    void SetUp() override {
        play.Start(3);
        ASSERT_TRUE(play.PlayUntilStage(3));
    }

    GameManager& gm() { return play.gm(); }
    // Children of the tool-use node, the arm and the hint root.
    Node& T(int child) { return *gm().scene3CharactersToolsUse[0]->GetChild(child); }
    // Like T(), this takes entry 0 although patient 3 plays, so these arrays are not indexed by
    // patient here.
    Node& A(int child) { return *gm().scene3CharactersHand[0]->GetChild(child); }
    Node& H(int child) { return *gm().scene3CharactersToolUseHandPointers->GetChild(child); }
    // Runs from 0 to 1 in steps of 1/20 = 0.05, one for each entry of the wipe into its target.
    float WipeFill() { return T(3).GetChild(0)->GetComponent<engine::Image>()->fillAmount(); }
    Node& WipeIcon() { return *gm().wipeIdleAnimation->node(); }

    World world;
    TreatmentPlay play{world};
};

TEST_F(Stage3, TheTightenedTourniquetBringsTheSqueezeAndTheVeinControlShowsTheVeinsOnItsSecondTap) {
    ASSERT_TRUE(play.PlayUntil("squeeze the hand"));
    EXPECT_EQ(world.ClipCount("HandTightMoreTightAnim"), 1);
    EXPECT_TRUE(A(6).activeInHierarchy());
    EXPECT_FALSE(H(0).activeSelf());
    EXPECT_FALSE(T(0).GetComponent<engine::Button>()->clickable())
        << "the tourniquet waits for the drip to come out";
    // A tap on the disabled button must not loosen the tourniquet, since loosening it is the step
    // that ends the stage.
    world.Tap(T(0));
    EXPECT_EQ(world.ClipCount("HandTightLooseAnim"), 0);

    world.Tap(A(6));
    world.RunFor(1.6);
    EXPECT_EQ(A(6).activeSelf(), false);
    EXPECT_TRUE(A(7).activeInHierarchy());
    EXPECT_TRUE(H(2).activeInHierarchy());
    EXPECT_EQ(gm().scene3CharactersHand[0]->GetComponent<engine::Image>()->sprite()->name,
              "arm0-3");

    // The tap that only counts already clears wipeUsed, so the wipe is free before the veins and
    // the overlay T(6) are shown.
    world.Tap(A(7));
    EXPECT_FALSE(T(5).activeSelf()) << "the first tap only counts";
    EXPECT_FALSE(gm().wipeUsed) << "but the wipe is free already";
    world.Tap(A(7));
    EXPECT_TRUE(T(5).activeInHierarchy());
    EXPECT_TRUE(T(6).activeInHierarchy());
    EXPECT_EQ(world.ClipCount("ShowViensAnim"), 1);
    world.RunFor(1.1);
    EXPECT_FALSE(A(7).activeSelf());
    EXPECT_TRUE(H(3).activeInHierarchy()) << "the wipe's hint";
}

TEST_F(Stage3, TheWipeIsDoneOnItsTwentiethEntryWithTheOverlayAtFourTenths) {
    ASSERT_TRUE(play.PlayUntil("rub the wipe on the veins"));
    const Node& target = play.Target("Wipe_Collider");
    // Nineteen entries leave the fill near 19 x 0.05 = 0.95, one short of the end, so neither the
    // lock nor the finishing clip may have come.
    world.Rub(WipeIcon(), target, 19);
    EXPECT_EQ(world.SoundCount("Wipe"), 19);
    EXPECT_LT(WipeFill(), 1.0f);
    EXPECT_FALSE(gm().wipeUsed);
    EXPECT_EQ(world.ClipCount("WipeUsed1Anim"), 0);

    world.Rub(WipeIcon(), target, 1);
    // Compared exactly: adding 0.05 twenty times in floating point need not give 1, so the last
    // entry must leave the fill full, not nearly full.
    EXPECT_EQ(WipeFill(), 1.0f);
    EXPECT_FLOAT_EQ(T(6).GetComponent<engine::Image>()->color().a, 0.4f);
    EXPECT_EQ(world.ClipCount("WipeUsed1Anim"), 1);
    // Finishing moves the lock along the chain: the wipe is locked and the drip is freed.
    EXPECT_TRUE(gm().wipeUsed);
    EXPECT_FALSE(gm().dripUsed);
    world.RunFor(1.1);
    EXPECT_TRUE(H(4).activeInHierarchy()) << "the drip's hint";
}

TEST_F(Stage3, MovingTheWipeAboutInsideTheTargetCountsOnce) {
    ASSERT_TRUE(play.PlayUntil("rub the wipe on the veins"));
    const Vec2 c = play.Target("Wipe_Collider").position().xy();
    // The path stays within 15 units of the centre and does not leave the target, so only the
    // first contact counts and the fill is 1/20.
    world.DragAlong(WipeIcon(), {c, c + Vec2{12, 0}, c + Vec2{-12, 8}, c + Vec2{0, -10}, c});
    EXPECT_EQ(world.SoundCount("Wipe"), 1);
    EXPECT_FLOAT_EQ(WipeFill(), 0.05f);
}

TEST_F(Stage3, BloodFlowsAndTheFilledBottleAppearsSixPointSixSecondsLater) {
    ASSERT_TRUE(play.PlayUntil("put the filled bottle in the bag"));
    EXPECT_TRUE(gm().dripUsed);
    // All of this has happened by the step PlayUntil() stops at, so the times come from the trace;
    // a negative one would mean that the sound was not played.
    const double flowing = world.SoundAt("BloodExtraction");
    ASSERT_GE(flowing, 0.0);
    EXPECT_NEAR(flowing - world.SwitchedAt(T(10), true), 1.0, kFrameSlack);
    const double filled = world.SwitchedAt(*gm().bloodBottleFilled, true);
    ASSERT_GE(filled, 0.0);
    EXPECT_NEAR(filled - flowing, 6.6, kFrameSlack);
    EXPECT_FALSE(T(10).activeSelf());
    EXPECT_FALSE(T(9).activeSelf());
    EXPECT_FALSE(T(7).GetChild(1)->activeSelf());
    EXPECT_EQ(T(7).GetChild(0)->GetComponent<engine::Image>()->sprite(), gm().dripPipeImages[1]);
    EXPECT_TRUE(gm().plasticBag->activeInHierarchy());
    EXPECT_EQ(world.ClipCount("PlasticBagShowAnim"), 1);
    EXPECT_FALSE(gm().bloodBottelUsed);
    EXPECT_TRUE(H(5).GetChild(2)->activeInHierarchy());
}

TEST_F(Stage3, TheBottleGoesIntoTheBagAndTheDripComesOut) {
    ASSERT_TRUE(play.PlayUntil("put the filled bottle in the bag"));
    play.Drop(*gm().bloodBottleFilled, "DripBottleFilled_Collider");
    const double dropped = world.ClipAt("BloodBottleFilledAnim");
    ASSERT_GE(dropped, 0.0);
    // Covers the last timed event, 2.5 s after the drop: the bag leaves at 2.25 s and the removal
    // control follows a quarter of a second later.
    world.RunFor(2.6);
    EXPECT_NEAR(world.SoundAt("BloodTubeInABag") - dropped, 2.25, kFrameSlack);
    EXPECT_NEAR(world.ClipAt("TakingAwayDripBottleInPlasticBagAnim") - dropped, 2.25, kFrameSlack);
    EXPECT_NEAR(world.ClipAt("PlasticBagGoneAnim") - dropped, 2.25, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(T(12), true) - dropped, 2.5, kFrameSlack);
    EXPECT_TRUE(H(4).GetChild(1)->activeInHierarchy())
        << "the drip hint now points at the removal control";

    world.Tap(T(12));
    EXPECT_FALSE(T(7).activeSelf());
    EXPECT_EQ(world.ClipCount("Character1DripDeAttachAnim"), 1);
    // The tap hides the control through its alpha; its button is checked as disabled only after
    // another 1.1 s.
    EXPECT_FLOAT_EQ(T(12).GetComponent<engine::Image>()->color().a, 0.0f);
    // Taking the drip out gives the tourniquet back its button, disabled since it was tightened,
    // so that it can be loosened.
    EXPECT_TRUE(T(0).GetComponent<engine::Button>()->clickable());
    EXPECT_FLOAT_EQ(T(0).GetChild(0)->GetComponent<engine::Image>()->color().a, 1.0f);
    world.RunFor(1.1);
    EXPECT_FALSE(T(12).GetComponent<engine::Button>()->clickable());
    EXPECT_TRUE(H(0).activeInHierarchy());
    EXPECT_FALSE(H(0).GetChild(0)->activeSelf());
    EXPECT_FALSE(H(4).GetChild(1)->activeSelf());
    EXPECT_TRUE(H(0).GetChild(2)->activeInHierarchy()) << "tap the tourniquet";
}

TEST_F(Stage3, TheFilledBottleCanBeDroppedIntoTheBagAgain) {
    ASSERT_TRUE(play.PlayUntil("put the filled bottle in the bag"));
    play.Drop(*gm().bloodBottleFilled, "DripBottleFilled_Collider");
    // Longer than the 2.5 s sequence, so the second drop starts after the first has run out and
    // plays it anew.
    world.RunFor(3.0);
    play.Drop(*gm().bloodBottleFilled, "DripBottleFilled_Collider");
    world.RunFor(3.0);
    EXPECT_EQ(world.SoundCount("BloodTubeInABag"), 2);
    EXPECT_EQ(world.ClipCount("PlasticBagGoneAnim"), 2);
}

TEST_F(Stage3, TheSecondTourniquetTapEndsTheStage) {
    ASSERT_TRUE(play.PlayUntil("take the drip out"));
    ASSERT_TRUE(play.PlayUntil("tap the tourniquet"));
    world.Tap(T(0));
    const double tapped = world.ClipAt("HandTightLooseAnim");
    ASSERT_GE(tapped, 0.0);
    // The flag and the text are set with the tap itself, while the pop-up opens 2.5 s later.
    EXPECT_TRUE(gm().scene3AllTasksComplete);
    EXPECT_EQ(world.TextsOf(gm().popUpPatientDetail->node()->Path()).back(),
              "Check patient blood.");
    world.RunFor(2.6);
    EXPECT_NEAR(world.SwitchedAt(T(0), false) - tapped, 0.9, kFrameSlack);
    EXPECT_EQ(world.ClipCount("Character1HandTightDeAttachAnim"), 1);
    EXPECT_EQ(world.ClipCount("HideViensAnim"), 1);
    EXPECT_NEAR(world.SwitchedAt(*gm().popUp, true) - tapped, 2.5, kFrameSlack);
}

TEST_F(Stage3, PlaysThroughWithEveryClipItAsksForAndOpensStage4) {
    ASSERT_TRUE(play.PlayUntilStage(4));
    // Read at the end of the stage so that the list covers the clips asked for on the way;
    // comparing with an empty list prints the warnings on failure.
    EXPECT_EQ(world.AssetWarnings(), std::vector<std::string>{});
    EXPECT_FALSE(gm().scene3->activeSelf());
    EXPECT_TRUE(gm().scene4->activeInHierarchy());
}

// Patient 1 never plays stage 3; even with its nodes shown and every tool free, its targets
// ignore every tool.
TEST(Stage3Patient1, TargetsIgnoreEveryTool) {
    // Built without the Stage3 fixture, whose SetUp() would play patient 3 up to the stage.
    World world;
    TreatmentPlay play{world};
    play.Start(1);
    GameManager& gm = play.gm();
    gm.scene1->SetActive(false);
    gm.scene3->SetActive(true);
    for (Node* n : {gm.scene3CharactersToolsUse[0], gm.scene3CharactersHand[0],
                    gm.scene3CharactersToolUseHandPointers, gm.bloodBottleFilled, gm.plasticBag}) {
        n->SetActive(true);
    }
    // false frees a tool. With all five locks open, a tool that has no effect was refused by its
    // target and not by its lock.
    gm.handTightUsed = gm.wipeUsed = gm.dripUsed = gm.dripBottelUsed = gm.bloodBottelUsed = false;
    world.Frame();
    const std::size_t before = world.Trace().size();

    const std::pair<engine::ClipPlayer*, const char*> tools[] = {
        {gm.handTightIdleAnimation, "HandTight_Collider"},
        {gm.dripIdleAnimation, "Drip_Collider"},
        {gm.dripBottleIdleAnimation, "DripBottle_Collider"}};
    for (const auto& [tool, target] : tools) play.Drop(*tool->node(), target);
    world.Rub(*gm.wipeIdleAnimation->node(), play.Target("Wipe_Collider"), 3);
    play.Drop(*gm.bloodBottleFilled, "DripBottleFilled_Collider");
    world.RunFor(3.0);

    const auto trace = world.Trace();
    // Starts at the count taken before the drops, so clips and sounds from the set-up do not fail
    // the test.
    for (std::size_t i = before; i < trace.size(); ++i) {
        const std::string ev = trace[i]["ev"];
        EXPECT_NE(ev, "clip") << trace[i].dump();
        EXPECT_NE(ev, "sound") << trace[i].dump();
    }
    EXPECT_FALSE(gm.handTightUsed);
    EXPECT_FALSE(gm.dripUsed);
    EXPECT_FALSE(gm.wipeUsed);
    Node& toolUse = *gm.scene3CharactersToolsUse[0];
    // The flag alone would prove little for the wipe, as it is set only at the twentieth entry;
    // three counted entries would show here as 0.15.
    EXPECT_FLOAT_EQ(toolUse.GetChild(3)->GetChild(0)->GetComponent<engine::Image>()->fillAmount(),
                    0.0f);
    for (int child : {0, 7, 10, 12})
        EXPECT_FALSE(toolUse.GetChild(child)->activeSelf()) << "tool-use child " << child;
}

}  // namespace
