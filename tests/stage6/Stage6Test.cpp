// Stage 6 played as a player: the injection filled at the bottle and emptied into the hand, the
// cotton rubbed on the spot, the bandage put on; for the three arrangements of the stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Slider.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using testing_support::kFrameSlack;
using testing_support::TreatmentPlay;
using testing_support::World;

constexpr const char* kCottonCompletion = "Send_Ad_Request_On_Cotton_Completion";

// The earlier stages played by the autoplay player; patient 1 reaches stage 6 right after
// stage 2.
class Stage6 : public ::testing::Test {
  protected:
    // The service is registered by address, which is valid here because members are built before
    // the constructor body runs. From then on the cotton event lands in the trace that
    // CottonCompletionEvents counts.
    Stage6() { world.engine().services().Set<analytics::Analytics>(&analytics); }

    GameManager& gm() { return play.gm(); }
    // Looks the node up on every call through the variant being played, so one helper serves the
    // three arrangements. The tests use child 0 as the injection, 2 as the cotton mark, 5 as an
    // image that ends at alpha 0.4, and 7 as the node that goes on once the full injection touches
    // the hand.
    Node& ToolUse(int child) {
        return *gm().scene6CharacterToolsUse[play.variant()]->GetChild(child);
    }
    Node& Injection() { return ToolUse(0); }  // the plunger injection of the patient's variant
    // Group 2 shows the way to the hand, 3 is up while the cotton is wanted, 4 comes up once the
    // cotton is done, and child 1 of group 5 belongs to emptying the plunger.
    Node& Hint(int group) { return *gm().scene6HandPointers->GetChild(group); }
    engine::Slider& Plunger() { return *Injection().GetComponent<engine::Slider>(); }
    float CottonFill() {
        return ToolUse(2).GetChild(0)->GetComponent<engine::Image>()->fillAmount();
    }
    int AdRequests(double since = 0.0) {
        return world.Count("ad", "operation", "RequestInterstitial", since);
    }
    int CottonCompletionEvents() { return world.Count("analytics", "event", kCottonCompletion); }

    // Patient 1, played by the autoplay player up to `step` of stage 6.
    ::testing::AssertionResult PlayPatient1Until(const std::string& step) {
        // The second argument picks the route: 0 leads patient 1 here straight from stage 2, while
        // 1 is the blood-group route. PlayUntil stops with `step` still to be done, so the test
        // does that step itself.
        play.Start(1, 0);
        return play.PlayUntil(step);
    }
    // Pushes (dy > 0) or pulls the plunger by `dy` scene units over `frames` frames, then lets go.
    void MovePlunger(float dy, int frames) {
        // The target is relative to where the injection is now, so strokes can follow one another,
        // and x is left alone. The distance is in scene units, not in slider units.
        world.DragAlong(Injection(), {Injection().position().xy() + engine::Vec2{0, dy}}, true,
                        frames);
    }
    void RubCotton(int rubs) {
        world.Rub(*gm().cottonIdleAnimation->node(), play.Target("Cotton_Collider"), rubs);
    }

    World world;
    analytics::JsonLinesAnalytics analytics{world.engine().trace(), world.dataDir()};
    TreatmentPlay play{world};
};

TEST_F(Stage6, PlungerMovesOnlyUpWhileFillingAndOnlyDownWhileEmptying) {
    ASSERT_TRUE(PlayPatient1Until("push the plunger to fill the injection"));
    ASSERT_TRUE(Injection().activeInHierarchy());
    const engine::Vec3 atBottle = Injection().position();

    // Not yet full: it cannot be carried to the hand, and pulling it down snaps it back.
    play.Drop(Injection(), "InjectionHand_Collider");
    EXPECT_EQ(Injection().position(), atBottle);
    EXPECT_FALSE(ToolUse(7).activeSelf()) << "no hand contact before the injection is full";
    EXPECT_EQ(Plunger().value(), 0.0f);

    const double pushStart = world.now();
    // The stroke must end part-way, which the two ASSERTs check: at 100 the filling would be over,
    // and the pull below would no longer test the snap back.
    MovePlunger(110, 10);
    const float highest = Plunger().value();
    ASSERT_GT(highest, 30.0f);
    ASSERT_LT(highest, 100.0f);
    const int fills = world.SoundCount("InjectionFill", pushStart);
    EXPECT_GE(fills, 5) << "one fill sound per frame in which the plunger rose";
    MovePlunger(-60, 6);
    // One more frame after the finger is lifted lets the game put the slider back before it is
    // read.
    world.Frame();
    EXPECT_EQ(Plunger().value(), highest)
        << "pulled down while filling, it snaps back to the highest value";
    world.RunFor(0.5);
    EXPECT_EQ(world.SoundCount("InjectionFill", pushStart), fills)
        << "a plunger held still or snapped back is silent";

    ASSERT_TRUE(play.PlayUntil("carry the injection to the hand"));
    EXPECT_EQ(Plunger().value(), 100.0f);
    EXPECT_TRUE(Hint(2).GetChild(1)->activeInHierarchy()) << "the way to the hand is shown";
    ASSERT_TRUE(play.PlayUntil("pull the plunger to empty the injection"));
    ASSERT_TRUE(ToolUse(7).activeSelf());
    const engine::Vec3 onHand = Injection().position();
    ASSERT_TRUE(gm().canBeEmptied);

    // The mirror of the filling stroke: it starts from 100 and must end between 0 and 90, so that
    // there is room left to push back up.
    MovePlunger(-110, 10);
    const float lowest = Plunger().value();
    ASSERT_GT(lowest, 0.0f);
    ASSERT_LT(lowest, 90.0f);
    MovePlunger(60, 6);
    world.Frame();
    EXPECT_EQ(Plunger().value(), lowest)
        << "pushed up while emptying, it snaps back to the lowest value";
    EXPECT_EQ(Injection().position(), onHand) << "the injection stays on the hand";

    ASSERT_TRUE(play.PlayUntil("rub the cotton on the spot"));
    EXPECT_FALSE(Injection().activeInHierarchy()) << "the empty injection goes back to the tray";
    EXPECT_TRUE(Hint(3).activeInHierarchy());
    EXPECT_FALSE(Hint(5).GetChild(1)->activeSelf());
}

// Without a drag: each tap on the plunger moves it a quarter of its way in the direction due (up
// while filling, down while emptying), and a finger held on it pushes it steadily.
TEST_F(Stage6, TapsAndAHeldFingerMoveThePlungerTheWayItIsDue) {
    ASSERT_TRUE(PlayPatient1Until("push the plunger to fill the injection"));
    const double from = world.now();
    for (float expected : {25.0f, 50.0f}) {
        world.Tap(Injection());
        world.Frame();
        EXPECT_FLOAT_EQ(Plunger().value(), expected);
    }
    EXPECT_EQ(world.SoundCount("InjectionFill", from), 2);
    // Held: nothing for the first moments, then a steady push to the top.
    world.PointerDown(world.ScreenPointOf(Injection()));
    world.RunFor(0.2);
    EXPECT_FLOAT_EQ(Plunger().value(), 50.0f) << "a press is not a hold yet";
    world.RunFor(1.2);
    world.PointerUp(world.ScreenPointOf(Injection()));
    EXPECT_FLOAT_EQ(Plunger().value(), 100.0f);

    ASSERT_TRUE(play.PlayUntil("pull the plunger to empty the injection"));
    const float full = Plunger().value();
    world.Tap(Injection());
    world.Frame();
    EXPECT_FLOAT_EQ(Plunger().value(), full - 25.0f) << "emptying, a tap moves it down";
}

TEST_F(Stage6, NineteenRubsWaitAndTheTwentiethBringsTheBandageAndOneAdRequest) {
    ASSERT_TRUE(PlayPatient1Until("rub the cotton on the spot"));
    ASSERT_FALSE(gm().cottonUsed);
    const double cottonStart = world.now();
    RubCotton(19);
    // Longer than the delays of the cotton-done step checked below, so a step started one rub
    // early would show up in these checks.
    world.RunFor(1.5);
    // A rub adds a twentieth of the fill: 19 x 0.05 = 0.95. The tolerance absorbs float rounding.
    EXPECT_NEAR(CottonFill(), 0.95f, 1e-4);
    EXPECT_FALSE(gm().cottonUsed);
    // These flags mean locked when true: the bandage starts out as used and is released by setting
    // its flag to false, while the cotton goes the other way.
    EXPECT_TRUE(gm().bandageUsed) << "the bandage stays locked";
    EXPECT_FALSE(Hint(4).activeSelf());
    EXPECT_EQ(AdRequests(cottonStart), 0);
    EXPECT_EQ(world.SoundCount("Wipe", cottonStart), 19);

    RubCotton(1);
    // Just past the 0.1 s lock; the hint and the ad request get a further second before they are
    // checked.
    world.RunFor(0.15);
    EXPECT_TRUE(gm().cottonUsed) << "the cotton is locked 0.1 s after the last rub";
    EXPECT_FALSE(gm().bandageUsed);
    EXPECT_FALSE(ToolUse(2).activeSelf()) << "the cotton mark goes";
    EXPECT_FLOAT_EQ(ToolUse(5).GetComponent<engine::Image>()->color().a, 0.4f);
    world.RunFor(1.0);
    EXPECT_TRUE(Hint(4).activeSelf());
    EXPECT_EQ(AdRequests(cottonStart), 1);
    EXPECT_EQ(CottonCompletionEvents(), 1);

    // Locked now: a further rub moves nothing and counts nothing.
    const engine::Vec3 tray = gm().cottonIdleAnimation->node()->position();
    RubCotton(3);
    world.RunFor(1.5);
    EXPECT_EQ(gm().cottonIdleAnimation->node()->position(), tray);
    EXPECT_EQ(world.SoundCount("Wipe", cottonStart), 20);
    EXPECT_EQ(AdRequests(cottonStart), 1);
}

TEST_F(Stage6, ARubJustAfterTheTwentiethRepeatsTheCottonDoneStepButAsksForTheAdOnce) {
    ASSERT_TRUE(PlayPatient1Until("rub the cotton on the spot"));
    const double cottonStart = world.now();
    // Quick rubs, 4 frames apart (two frames out, two in, so that every physics tick sees each
    // side): the 21st entry comes 4 frames after the 20th.
    const engine::Vec2 centre = play.Target("Cotton_Collider").position().xy();
    // Far enough to the side that the cotton leaves the collider, so each return to the centre
    // counts as a new entry.
    const engine::Vec2 out = centre + engine::Vec2{350, 0};
    // The two centre points make the first entry and the loop adds 20 more, which gives 21. That
    // is 2 + 20 x 4 = 82 points at one frame apiece.
    std::vector<engine::Vec2> path{centre, centre};
    for (int rub = 1; rub < 21; ++rub) path.insert(path.end(), {out, out, centre, centre});
    // At 60 frames a second, 4 frames last about 0.07 s, less than the 0.1 s before the cotton
    // locks, so the 21st entry still counts.
    world.DragAlong(*gm().cottonIdleAnimation->node(), path, true, 1);
    world.RunFor(1.5);
    EXPECT_EQ(world.SoundCount("Wipe", cottonStart), 21);
    // The done step ran for the 20th entry and again for the 21st, so its clip is there twice; the
    // ad request and the analytics event below must still be single.
    EXPECT_EQ(world.ClipCount("CottonCH2Anim", cottonStart), 2);
    EXPECT_TRUE(Hint(4).activeSelf());
    EXPECT_EQ(AdRequests(cottonStart), 1);
    EXPECT_EQ(CottonCompletionEvents(), 1);
}

// The nodes and clips of each arrangement of the stage.
struct VariantCase {
    const char* name;
    int patient;
    int variant;
    const char* bottleClipOn;  // the use animation that plays the bottle contact's clip: "0" or "1"
    const char* handClip;
    const char* wayHintClip;
    const char* unFillClip;
    const char* leavingClip;
    const char* cottonClip;
    const char* bandageClip;
};
void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

class Stage6Variant : public Stage6, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(Stage6Variant, PlaysTheVariantNodesAndClipsToTheEnd) {
    const VariantCase& c = GetParam();
    // Patient 1 comes to stage 6 from stage 2, the others along the blood-group route.
    play.Start(c.patient, c.patient == 1 ? 0 : 1);
    ASSERT_TRUE(play.PlayUntilStage(6));
    ASSERT_EQ(play.variant(), c.variant);
    // Drops what the earlier stages recorded, so that the counts and first times below belong to
    // stage 6 alone.
    world.engine().trace().Clear();
    ASSERT_TRUE(play.PlayUntil("close the pop-up"));
    // The start of the bandage clip is the zero point for the timings below. A negative value
    // means that it did not play, which would make them meaningless.
    const double bandage = world.ClipAt(c.bandageClip);
    ASSERT_GE(bandage, 0.0);

    GameManager& g = gm();
    auto clipsOn = [&](const engine::ClipPlayer* player) {
        return world.ClipsOn(player->node()->Path());
    };
    auto has = [](const std::vector<std::string>& clips, const std::string& clip) {
        return std::find(clips.begin(), clips.end(), clip) != clips.end();
    };
    // Turns the digit into an index: '1' - '0' is 1. The bottle clip can play on another variant's
    // node: patient 4 has variant 2 but uses index 0.
    const int bottleOn = c.bottleClipOn[0] - '0';
    EXPECT_TRUE(has(clipsOn(g.injectionUseAnimation[bottleOn]), "InjectionUseAttachAnim"));
    EXPECT_TRUE(has(clipsOn(g.injectionUseAnimation[c.variant]), "InjectionFilledAttachAnim"));
    EXPECT_TRUE(has(clipsOn(g.injectionUseAnimation[c.variant]), c.handClip));
    EXPECT_TRUE(has(world.ClipsOn(Hint(2).GetChild(1)->Path()), c.wayHintClip));
    EXPECT_TRUE(has(world.ClipsOn(Hint(5).GetChild(1)->Path()), c.unFillClip));
    EXPECT_TRUE(has(clipsOn(g.injectionIdleAnimation), c.leavingClip));
    EXPECT_TRUE(has(clipsOn(g.cottonIdleAnimation), c.cottonClip));
    EXPECT_TRUE(has(clipsOn(g.bandageIdleAnimation), c.bandageClip));

    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(g.scene6CharacterHands[v]->activeSelf(), v == c.variant)
            << "hand of variant " << v;
        EXPECT_EQ(g.scene6CharacterToolsUse[v]->activeSelf(), v == c.variant)
            << "tool-use node of variant " << v;
    }
    // The sparkle on this variant's hand goes 2.75 s after the bandage.
    Node& sparkle = *g.scene6CharacterHands[c.variant]->GetChild(8);
    EXPECT_NEAR(world.SwitchedAt(sparkle, false) - bandage, 2.75, kFrameSlack);
    EXPECT_NEAR(world.SoundAt("ToolComplete", bandage) - bandage, 1.0, kFrameSlack);
    EXPECT_NEAR(world.FirstTime("text", "text", "Patient is healthy now.") - bandage, 2.0,
                kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(*g.popUp, true) - bandage, 4.5, kFrameSlack);
    EXPECT_TRUE(g.scene6AllTasksComplete);
    // Each contact happens once: a tool resting at its target does not arrive there again.
    EXPECT_EQ(world.ClipCount(c.handClip), 1);
    EXPECT_EQ(world.ClipCount(c.bandageClip), 1);
    EXPECT_EQ(world.Count("text", "text", "Patient is healthy now."), 1);

    std::vector<std::string> clipWarnings;
    for (const std::string& w : world.Warnings()) {
        if (w.find("clip") != std::string::npos) clipWarnings.push_back(w);
    }
    // The message is evaluated on failure only, when the list has at least one entry, so front()
    // is not called on an empty vector.
    EXPECT_TRUE(clipWarnings.empty()) << clipWarnings.front();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Patients, Stage6Variant, ::testing::Values(
    VariantCase{"patient1", 1, 1, "1", "Character2InjectionFilledOnHand", "InjectionHandPointer2Character2Anim",
                "InjectionUnFill2Anim", "Character2InjectionDeAttach", "CottonCH2Anim", "Bandage2Anim"},
    VariantCase{"patient4", 4, 2, "0", "Character4InjectionAttachAnim", "InjectionHandPointer2Character5Anim",
                "InjectionUnFill3Anim", "Character4InjectionDeAttach", "CottonCH1Anim", "Bandage3Anim"},
    VariantCase{"patient2", 2, 0, "0", "InjectionFilledOnHandAnim", "HandPointerWayAnim",
                "InjectionUnFill1Anim", "InjectionIdleDeAttachAnim", "CottonCH1Anim", "Bandage1Anim"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
