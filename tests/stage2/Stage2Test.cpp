// Stage 2 played as a player: the oxygen mask, then the medicine and the patient's chew.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/engine/Image.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using testing_support::kFrameSlack;
using testing_support::TreatmentPlay;
using testing_support::World;

// Plays stage 2 with real drags and then checks when the game reacted, using the clips, sounds,
// texts and node switches that World recorded. Open lets the autoplay player finish the earlier
// steps and stores the patient index, which the node and clip helpers then depend on, so a test
// calls it first. One test covers the mask and how it locks the medicine; the parameterised one
// follows the medicine through to the pop-up that ends the stage.
class Stage2 : public ::testing::Test {
  protected:
    // Stage 1 played by the autoplay player, up to the step the test is about.
    ::testing::AssertionResult Open(int patient, const std::string& step) {
        play.Start(patient);
        p = patient;
        return play.PlayUntil(step);
    }

    GameManager& gm() { return play.gm(); }
    Node& ToolUse(int child) { return *gm().scene2CharacterToolUse[p]->GetChild(child); }
    Node& MaskIcon() { return *gm().oxygenMaskIdleAnimation->node(); }
    Node& MedicineIcon() { return *gm().medicineIdleAnimation->node(); }
    // Clip names count patients from 1 while `p` counts from 0, so patient 3 with
    // "MedicineIdleAnim" gives "Character4MedicineIdleAnim".
    std::string Clip(const char* suffix) { return "Character" + std::to_string(p + 1) + suffix; }

    World world;
    // Holds on to `world`, so it must stay declared after it: members are built in declaration
    // order.
    TreatmentPlay play{world};
    int p = 0;
};

TEST_F(Stage2, TheMaskRunsOnceFromItsAppearanceAndLocksTheMedicineUntilItIsOff) {
    ASSERT_TRUE(Open(3, "drop the oxygen mask on the face"));
    const Node& face = play.Target("OxygenMask_Collider");
    play.Drop(MaskIcon(), "OxygenMask_Collider");
    world.RunFor(0.6);
    // Between the end of the input block and the mask's appearance the player drops it again.
    world.DragAlong(MaskIcon(),
                    {face.position().xy() + engine::Vec2{0, 300}, face.position().xy()});
    EXPECT_EQ(world.ClipCount(Clip("OxygenMaskIdleAttachAnim")), 2);

    world.RunFor(2.0);
    const engine::Vec3 medicineHome = MedicineIcon().position();
    // While `medicineUsed` is true the medicine is locked: this drop must start no clip and leave
    // the icon back at its starting position.
    play.Drop(MedicineIcon(), "Medicine_Collider");
    EXPECT_EQ(world.ClipCount(Clip("MedicineIdleAnim")), 0)
        << "the medicine moves only once the mask is off";
    EXPECT_EQ(MedicineIcon().position(), medicineHome);
    EXPECT_TRUE(gm().medicineUsed);

    ASSERT_TRUE(world.RunUntil([&] { return !gm().medicineUsed; }, 10.0));
    const double off = world.SwitchedAt(ToolUse(0), false);
    // Measured from the first switch-on, so a second drop that restarted the treatment would show
    // up as a longer time. The two spans differ by 0.9 s, the delay from the attach clip to the
    // mask's appearance.
    EXPECT_NEAR(off - world.FirstSwitchedAt(ToolUse(0), true), 6.5, kFrameSlack);
    EXPECT_NEAR(off - world.ClipAt(Clip("OxygenMaskIdleAttachAnim")), 7.4, kFrameSlack);
    EXPECT_EQ(world.SoundCount("OxygenMask"), 1);
    EXPECT_EQ(world.ClipCount(Clip("OxygenMaskIdleDeAttachAnim")), 1);
    EXPECT_FALSE(ToolUse(0).GetChild(0)->activeSelf()) << "the oxygen flow stopped";
    EXPECT_TRUE(gm().oxygenMaskUsed);

    play.Drop(MedicineIcon(), "Medicine_Collider");
    EXPECT_EQ(world.ClipCount(Clip("MedicineIdleAnim")), 1) << "free right after the mask";
}

struct ChewCase {
    int patient;
    const char* text;
};
// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of ChewCase.
// Without it a failure would print the raw bytes of the struct, pointer included.
void PrintTo(const ChewCase& c, std::ostream* os) { *os << "patient " << c.patient; }

// Stage2 already derives from Test, so just the parameter interface is added; TestWithParam would
// bring in a second Test base.
class Chew : public Stage2, public ::testing::WithParamInterface<ChewCase> {};

TEST_P(Chew, HappensOnceAndEndsTheStageWithThePatientsText) {
    ASSERT_TRUE(Open(GetParam().patient, "drop the medicine in the mouth"));
    play.Drop(MedicineIcon(), "Medicine_Collider");
    world.RunFor(12.0);
    const double contact = world.ClipAt(Clip("MedicineIdleAnim"));

    EXPECT_NEAR(world.SoundAt("Medicine") - contact, 2.5, kFrameSlack);
    int chews = 0;
    for (const auto& e : world.Trace("log")) {
        if (e["text"] == "Show_Ad_On_After_Tablet_Chew") ++chews;
    }
    EXPECT_EQ(chews, 1);
    EXPECT_EQ(world.TextsOf(gm().popUpPatientDetail->node()->Path()).back(), GetParam().text);
    // The check on the last text would still pass if the text had been set twice, so its
    // occurrences are counted too.
    int shown = 0;
    for (const auto& t : world.TextsOf(gm().popUpPatientDetail->node()->Path()))
        shown += t == GetParam().text;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(world.ClipCount("PopUpAnim"), 2) << "one pop-up per stage so far";
    EXPECT_TRUE(gm().scene2AllTasksComplete);
    EXPECT_TRUE(gm().popUpShowed);
    EXPECT_EQ(gm().scene2CharactersLip[p]->GetComponent<engine::Image>()->sprite(),
              gm().LipSpritesOf(p)[0]);
    EXPECT_EQ(world.AssetWarnings(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Patients, Chew,
                         ::testing::Values(ChewCase{1,
                                                    "Patient is not well, give her the injection."},
                                           ChewCase{3, "Patient is ready for blood draw."}));

}  // namespace
