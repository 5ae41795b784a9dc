#include <gtest/gtest.h>

#include <ostream>

#include "TreatmentWorld.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace game_tests {
namespace {

// One contact branch as a player reaches it: the stage it belongs to, the step the autoplay
// player plays up to (the tool is free from there), the tool to drag and its target.
struct BranchCase {
    const char* name;
    int stage;  // 1 or 2
    const char* step;
    const char* tool;
    const char* target;
    bool inputBlock;
};
void PrintTo(const BranchCase& c, std::ostream* os) { *os << c.name; }

class ContactFrame : public ::testing::TestWithParam<BranchCase> {
  protected:
    void SetUp() override {
        t.Start(5);
        ASSERT_TRUE(t.play().PlayUntil(GetParam().step));
        t.engine().trace().Clear();
    }
    TreatmentWorld t;
};

// While input is blocked a tap on the settings button does nothing; 0.5 s after the contact it
// works.
TEST_P(ContactFrame, InputBlockLastsHalfASecondWhereTheBranchHasOne) {
    const BranchCase& c = GetParam();
    const double before = t.world().now();
    t.world().DropOnto(t.UI(c.tool), t.UI(c.target));
    t.world().Tap(t.UI("setting"));

    const auto off = t.SwitchTimes("eventSystem", false);
    if (!c.inputBlock) {
        EXPECT_TRUE(off.empty()) << c.name;
        EXPECT_TRUE(t.gm().SettingPressed()) << c.name << ": taps go on reaching the buttons";
        return;
    }
    ASSERT_EQ(off.size(), 1u) << c.name;
    EXPECT_GT(off[0], before);
    EXPECT_FALSE(t.gm().SettingPressed()) << c.name << ": the tap during the block is lost";
    t.world().RunFor(0.5);
    const auto back = t.SwitchTimes("eventSystem", true);
    ASSERT_EQ(back.size(), 1u) << c.name;
    EXPECT_NEAR(back[0] - off[0], 0.5, 1.0 / 60 + 1e-6) << c.name;
    t.world().Tap(t.UI("setting"));
    EXPECT_TRUE(t.gm().SettingPressed()) << c.name;
}

// Stage-1 and stage-2 contacts change the patient's face: the eyebrows rise and lip 2 shows.
TEST_P(ContactFrame, TheContactShowsPatientExpressionTwo) {
    const BranchCase& c = GetParam();
    t.world().DropOnto(t.UI(c.tool), t.UI(c.target));
    const std::string patient = c.stage == 1 ? "canvas/scene1/patients/characters[5]"
                                             : "canvas/scene2/patients/scene2Characters[5]";
    EXPECT_FALSE(t.world().ClipsOn(patient + "/eyebrows").empty()) << c.name;
    EXPECT_EQ(t.world().ClipsOn(patient + "/eyebrows").back(), "CharactersEyeBrowAnim");
    const std::string lip =
        c.stage == 1 ? patient + "/charactersLip[5]" : patient + "/scene2CharactersLip[5]";
    EXPECT_EQ(t.SpriteOf(t.world().Get(lip)), "patient5-lip2") << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Branches, ContactFrame,
    ::testing::Values(BranchCase{"BPMachine", 1, "drop the blood-pressure machine on the arm",
                                 "scene1/tray/bpMachineIdleAnimation",
                                 "scene1/patients/characters[5]/bpMachineTarget", true},
                      BranchCase{"Thermometer", 1, "drop the thermometer in the mouth",
                                 "scene1/tray/thermometerIdleAnimation",
                                 "scene1/patients/characters[5]/thermometerTarget", true},
                      BranchCase{"Sthethoscope", 1, "drop the stethoscope on the chest",
                                 "scene1/tray/sthethoscopeIdleAnimation",
                                 "scene1/patients/characters[5]/sthethoscopeTarget", false},
                      BranchCase{"OxygenMask", 2, "drop the oxygen mask on the face",
                                 "scene2/tray/oxygenMaskIdleAnimation",
                                 "scene2/patients/scene2Characters[5]/oxygenMaskTarget", true},
                      BranchCase{"Medicine", 2, "drop the medicine in the mouth",
                                 "scene2/tray/medicineIdleAnimation",
                                 "scene2/patients/scene2Characters[5]/medicineTarget", false}),
    [](const ::testing::TestParamInfo<BranchCase>& info) { return std::string(info.param.name); });

TEST(Contact, TheMachineHeldOnItsTargetStopsBeingDraggable) {
    TreatmentWorld t;
    t.Start(0);
    engine::Node& bp = t.UI("scene1/tray/bpMachineIdleAnimation");
    t.world().DropOnto(bp, t.UI("scene1/patients/characters[0]/bpMachineTarget"));
    EXPECT_FALSE(bp.GetComponent<ToolDraging>()->enabled())
        << "drag off: the machine stays where it touched";
}

// A free tool carried onto another tool's target takes no branch: it goes back to its tray,
// unlocked and still draggable, and the patient's face stays as it was. (Its pick-up hint does
// not come back, so each case plays a treatment of its own.)
TEST(Contact, AToolOnAnotherToolsTargetDoesNothing) {
    struct Wrong {
        const char* step;  // played up to: the tool is free
        const char* tool;
        const char* target;
        bool GameManager::*lock;
    };
    const Wrong cases[] = {
        {"drop the blood-pressure machine on the arm", "scene1/tray/bpMachineIdleAnimation",
         "scene1/patients/characters[0]/thermometerTarget", &GameManager::bpMachineUsed},
        {"drop the thermometer in the mouth", "scene1/tray/thermometerIdleAnimation",
         "scene1/patients/characters[0]/bpMachineTarget", &GameManager::thermometerUsed},
    };
    for (const Wrong& c : cases) {
        SCOPED_TRACE(c.tool);
        TreatmentWorld t;
        t.Start(0);
        ASSERT_TRUE(t.play().PlayUntil(c.step));
        ASSERT_TRUE(t.On(c.target)) << "the other target is on screen";
        t.engine().trace().Clear();
        engine::Node& tool = t.UI(c.tool);
        const engine::Vec3 home = tool.position();
        t.world().DropOnto(tool, t.UI(c.target));

        EXPECT_TRUE(t.SwitchTimes("eventSystem", false).empty()) << "no input block";
        EXPECT_TRUE(t.world().ClipsOn("canvas/scene1/patients/characters[0]/eyebrows").empty())
            << "no expression";
        EXPECT_EQ(tool.position(), home);
        EXPECT_TRUE(tool.GetComponent<ToolDraging>()->enabled());
        EXPECT_FALSE(t.gm().*c.lock);
    }
}

// Once its pumping is done the machine is locked on the tray. A finger cannot carry it, and its
// target brought to it takes no branch again.
TEST(Contact, TheMachineBranchIsNotTakenOnceTheMachineIsUsed) {
    TreatmentWorld t;
    t.Start(0);
    ASSERT_TRUE(t.play().PlayUntil("drop the thermometer in the mouth"));
    ASSERT_TRUE(t.gm().bpMachineUsed);
    t.engine().trace().Clear();
    engine::Node& bp = t.UI("scene1/tray/bpMachineIdleAnimation");
    engine::Node& target = t.UI("scene1/patients/characters[0]/bpMachineTarget");
    const engine::Vec3 home = bp.position();
    const bool draggable = bp.GetComponent<ToolDraging>()->enabled();
    t.world().DropOnto(bp, target);
    EXPECT_EQ(bp.position(), home) << "a used machine does not move";

    target.SetPosition(bp.position());
    t.world().Frame(3);
    EXPECT_TRUE(t.SwitchTimes("eventSystem", false).empty());
    EXPECT_EQ(bp.GetComponent<ToolDraging>()->enabled(), draggable);
    EXPECT_TRUE(t.world().ClipsOn("canvas/scene1/patients/characters[0]/eyebrows").empty());
    EXPECT_EQ(t.world().ClipCount("Character1BP-MachineAttachAnim"), 0);
}

}  // namespace
}  // namespace game_tests

namespace game_tests {
namespace {

// Later stages, played up to the tool's step: the flags each branch sets at the moment of contact.
struct LaterBranch {
    const char* name;
    int patient;
    int route;
    const char* step;
    const char* tool;
    const char* target;
    bool GameManager::*flag;
    bool expected;
};
void PrintTo(const LaterBranch& c, std::ostream* os) { *os << c.name; }

class LaterContact : public ::testing::TestWithParam<LaterBranch> {};

TEST_P(LaterContact, TheContactSetsItsFlags) {
    const LaterBranch& c = GetParam();
    TreatmentWorld t;
    t.Start(c.patient, c.route);
    ASSERT_TRUE(t.play().PlayUntil(c.step));
    ASSERT_NE(t.gm().*c.flag, c.expected) << "not yet";
    t.world().DropOnto(t.UI(c.tool), t.UI(c.target));
    EXPECT_EQ(t.gm().*c.flag, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Stages, LaterContact,
    ::testing::Values(
        LaterBranch{"Tourniquet", 0, 0, "drop the tourniquet on the arm",
                    "scene3/tray/handTightIdleAnimation", "scene3/targets/handTightTarget",
                    &GameManager::handTightUsed, true},
        LaterBranch{"Syringe", 2, 0, "bring the syringe over the plate",
                    "scene4/tray/syringIdleAnimation", "scene4/targets/syringTarget",
                    &GameManager::syringUsed, true},
        LaterBranch{"BloodTestInjection", 5, 1, "put the injection into the blood tube",
                    "scene7/tray/injectionBloodTestIdleAnimation", "scene7/targets/bloodTubeTarget",
                    &GameManager::injectionBloodTestUsed, true}),
    [](const ::testing::TestParamInfo<LaterBranch>& info) { return std::string(info.param.name); });

TEST(LaterContact, StageThreeTargetsIgnorePatientOne) {
    TreatmentWorld t;
    t.Start(1);
    // Patient 1 never plays stage 3; shown all the same, its tourniquet target does nothing.
    t.UI("scene1").SetActive(false);
    t.UI("scene3").SetActive(true);
    t.world().Frame();
    t.world().DropOnto(t.UI("scene3/tray/handTightIdleAnimation"),
                       t.UI("scene3/targets/handTightTarget"));
    EXPECT_FALSE(t.gm().handTightUsed);
}

}  // namespace
}  // namespace game_tests
