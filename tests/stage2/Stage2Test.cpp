// Stage 2 played as a player: the oxygen mask, then the medicine and the patient's chew.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/engine/Image.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using testing_support::TreatmentPlay;
using testing_support::World;

constexpr double kFrameSlack = 2.0 / 60.0 + 1e-6;

class Stage2 : public ::testing::Test {
  protected:
    void Open(int patient) {
        play.Start(patient);
        play.PlayStage1();
        p = patient;
    }

    GameManager& gm() { return play.gm(); }
    Node& ToolUse(int child) { return *gm().scene2CharacterToolUse[p]->GetChild(child); }
    Node& MaskIcon() { return *gm().oxygenMaskIdleAnimation->node(); }
    Node& MedicineIcon() { return *gm().medicineIdleAnimation->node(); }
    std::string Clip(const char* suffix) { return "Character" + std::to_string(p + 1) + suffix; }
    int ClipCount(const std::string& clip) { return play.Count("clip", "clip", clip); }
    int SoundCount(const std::string& sound) { return play.Count("sound", "name", sound); }

    World world;
    TreatmentPlay play{world};
    int p = 0;
};

TEST_F(Stage2, TheMaskRunsOnceFromItsAppearanceAndLocksTheMedicineUntilItIsOff) {
    Open(3);
    const Node& face = play.Target("OxygenMask_Collider");
    play.Drop(MaskIcon(), "OxygenMask_Collider");
    world.RunFor(0.6);
    // Between the end of the input block and the mask's appearance the player drops it again.
    world.DragAlong(MaskIcon(),
                    {face.position().xy() + engine::Vec2{0, 300}, face.position().xy()});
    EXPECT_EQ(ClipCount(Clip("OxygenMaskIdleAttachAnim")), 2);

    world.RunFor(2.0);
    const engine::Vec3 medicineHome = MedicineIcon().position();
    play.Drop(MedicineIcon(), "Medicine_Collider");
    EXPECT_EQ(ClipCount(Clip("MedicineIdleAnim")), 0)
        << "the medicine moves only once the mask is off";
    EXPECT_EQ(MedicineIcon().position(), medicineHome);
    EXPECT_TRUE(gm().medicineUsed);

    for (int frame = 0; frame < 600 && gm().medicineUsed; ++frame) world.Frame();
    ASSERT_FALSE(gm().medicineUsed);
    const double off = play.SwitchedAt(ToolUse(0), false);
    EXPECT_NEAR(off - play.FirstSwitchedAt(ToolUse(0), true), 6.5, kFrameSlack);
    EXPECT_NEAR(off - play.FirstTime("clip", "clip", Clip("OxygenMaskIdleAttachAnim")), 7.4,
                kFrameSlack);
    EXPECT_EQ(SoundCount("OxygenMask"), 1);
    EXPECT_EQ(ClipCount(Clip("OxygenMaskIdleDeAttachAnim")), 1);
    EXPECT_FALSE(ToolUse(0).GetChild(0)->activeSelf()) << "the oxygen flow stopped";
    EXPECT_TRUE(gm().oxygenMaskUsed);

    play.Drop(MedicineIcon(), "Medicine_Collider");
    EXPECT_EQ(ClipCount(Clip("MedicineIdleAnim")), 1) << "free right after the mask";
}

struct ChewCase {
    int patient;
    const char* text;
};

class Chew : public Stage2, public ::testing::WithParamInterface<ChewCase> {};

TEST_P(Chew, HappensOnceAndEndsTheStageWithThePatientsText) {
    Open(GetParam().patient);
    play.Drop(MaskIcon(), "OxygenMask_Collider");
    world.RunFor(7.6);
    play.Drop(MedicineIcon(), "Medicine_Collider");
    world.RunFor(12.0);
    const double contact = play.FirstTime("clip", "clip", Clip("MedicineIdleAnim"));

    EXPECT_NEAR(play.FirstTime("sound", "name", "Medicine") - contact, 2.5, kFrameSlack);
    int chews = 0;
    for (const auto& e : world.Trace("log")) {
        if (e["text"] == "Show_Ad_On_After_Tablet_Chew") ++chews;
    }
    EXPECT_EQ(chews, 1);
    EXPECT_EQ(world.TextsOf(gm().popUpPatientDetail->node()->Path()).back(), GetParam().text);
    int shown = 0;
    for (const auto& t : world.TextsOf(gm().popUpPatientDetail->node()->Path()))
        shown += t == GetParam().text;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(play.Count("clip", "clip", "PopUpAnim"), 2) << "one pop-up per stage so far";
    EXPECT_TRUE(gm().scene2AllTasksComplete);
    EXPECT_TRUE(gm().popUpShowed);
    EXPECT_EQ(gm().scene2CharactersLip[p]->GetComponent<engine::Image>()->sprite(),
              gm().LipSpritesOf(p)[0]);
    EXPECT_EQ(play.AssetWarnings(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Patients, Chew,
                         ::testing::Values(ChewCase{1,
                                                    "Patient is not well, give her the injection."},
                                           ChewCase{3, "Patient is ready for blood draw."}));

}  // namespace
