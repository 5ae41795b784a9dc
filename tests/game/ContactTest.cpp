#include <gtest/gtest.h>

#include "TreatmentWorld.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace game_tests {
namespace {

// One contact branch as a player reaches it: the stage to open, what to unlock first, the tool
// to drag and its target.
struct BranchCase {
    const char* name;
    int stage;                  // 1 or 2
    bool GameManager::*unlock;  // cleared before the drag; nullptr: free from the start
    const char* tool;
    const char* target;
    bool inputBlock;
};

class ContactFrame : public ::testing::TestWithParam<BranchCase> {
  protected:
    void SetUp() override {
        t.Start(5);
        const BranchCase& c = GetParam();
        if (c.stage == 2) t.FinishStageAndPressOk(&GameManager::scene1AllTasksComplete);
        if (c.unlock) t.gm().*c.unlock = false;
        engine::Node& tool = t.UI(c.tool);
        if (auto* drag = tool.GetComponent<ToolDraging>()) drag->SetEnabled(true);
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
    ::testing::Values(BranchCase{"BPMachine", 1, nullptr, "scene1/tray/bpMachineIdleAnimation",
                                 "scene1/patients/characters[5]/bpMachineTarget", true},
                      BranchCase{"Thermometer", 1, &GameManager::thermometerUsed,
                                 "scene1/tray/thermometerIdleAnimation",
                                 "scene1/patients/characters[5]/thermometerTarget", true},
                      BranchCase{"Sthethoscope", 1, &GameManager::sthetoscopeUsed,
                                 "scene1/tray/sthethoscopeIdleAnimation",
                                 "scene1/patients/characters[5]/sthethoscopeTarget", false},
                      BranchCase{"OxygenMask", 2, nullptr, "scene2/tray/oxygenMaskIdleAnimation",
                                 "scene2/patients/scene2Characters[5]/oxygenMaskTarget", true},
                      BranchCase{"Medicine", 2, &GameManager::medicineUsed,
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

TEST(Contact, AToolOnAnotherToolsTargetDoesNothing) {
    TreatmentWorld t;
    t.Start(0);
    t.gm().thermometerUsed = false;
    t.engine().trace().Clear();
    engine::Node& thermometer = t.UI("scene1/tray/thermometerIdleAnimation");
    t.world().DropOnto(thermometer, t.UI("scene1/patients/characters[0]/bpMachineTarget"));
    engine::Node& bp = t.UI("scene1/tray/bpMachineIdleAnimation");
    t.world().DropOnto(bp, t.UI("scene1/patients/characters[0]/thermometerTarget"));

    EXPECT_TRUE(t.SwitchTimes("eventSystem", false).empty()) << "no input block";
    EXPECT_TRUE(t.world().ClipsOn("canvas/scene1/patients/characters[0]/eyebrows").empty())
        << "no expression";
    EXPECT_TRUE(thermometer.GetComponent<ToolDraging>()->enabled());
    EXPECT_TRUE(bp.GetComponent<ToolDraging>()->enabled());
    EXPECT_FALSE(t.gm().bpMachineUsed);
    EXPECT_FALSE(t.gm().thermometerUsed);
}

TEST(Contact, TheMachineBranchIsNotTakenOnceTheMachineIsUsed) {
    TreatmentWorld t;
    t.Start(0);
    engine::Node& bp = t.UI("scene1/tray/bpMachineIdleAnimation");
    t.world().DragAlong(bp, {{1250, 353}}, false);  // held just short of the arm
    t.gm().bpMachineUsed = true;
    t.engine().trace().Clear();
    // A used machine cannot move, so bring its target to it.
    t.UI("scene1/patients/characters[0]/bpMachineTarget").SetPosition(bp.position());
    t.world().Frame(3);
    EXPECT_TRUE(t.SwitchTimes("eventSystem", false).empty());
    EXPECT_TRUE(bp.GetComponent<ToolDraging>()->enabled());
    EXPECT_TRUE(t.world().ClipsOn("canvas/scene1/patients/characters[0]/eyebrows").empty());
    t.world().PointerUp({1250, 353});
}

}  // namespace
}  // namespace game_tests

namespace game_tests {
namespace {

// Later stages, reached through the pop-ups: the flags each branch sets at the moment of contact.
struct LaterBranch {
    const char* name;
    int patient;
    int route;
    std::vector<bool GameManager::*> stagesBefore;
    const char* tool;
    const char* target;
    bool GameManager::*flag;
    bool expected;
};

class LaterContact : public ::testing::TestWithParam<LaterBranch> {};

TEST_P(LaterContact, TheContactSetsItsFlags) {
    const LaterBranch& c = GetParam();
    TreatmentWorld t;
    t.Start(c.patient, c.route);
    for (auto flag : c.stagesBefore) t.FinishStageAndPressOk(flag);
    ASSERT_NE(t.gm().*c.flag, c.expected) << "not yet";
    t.world().DropOnto(t.UI(c.tool), t.UI(c.target));
    EXPECT_EQ(t.gm().*c.flag, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Stages, LaterContact,
    ::testing::Values(
        LaterBranch{"Tourniquet",
                    0,
                    0,
                    {&GameManager::scene1AllTasksComplete, &GameManager::scene2AllTasksComplete},
                    "scene3/tray/handTightIdleAnimation",
                    "scene3/targets/handTightTarget",
                    &GameManager::handTightUsed,
                    true},
        LaterBranch{"Syringe",
                    2,
                    0,
                    {&GameManager::scene1AllTasksComplete, &GameManager::scene2AllTasksComplete,
                     &GameManager::scene3AllTasksComplete},
                    "scene4/tray/syringIdleAnimation",
                    "scene4/targets/syringTarget",
                    &GameManager::syringUsed,
                    true},
        LaterBranch{"BloodTestInjection",
                    5,
                    1,
                    {&GameManager::scene1AllTasksComplete, &GameManager::scene2AllTasksComplete,
                     &GameManager::scene3AllTasksComplete},
                    "scene7/tray/injectionBloodTestIdleAnimation",
                    "scene7/targets/bloodTubeTarget",
                    &GameManager::injectionBloodTestUsed,
                    true}),
    [](const ::testing::TestParamInfo<LaterBranch>& info) { return std::string(info.param.name); });

TEST(LaterContact, StageThreeTargetsIgnorePatientOne) {
    TreatmentWorld t;
    t.Start(1);
    // Patient 1 never plays stage 3; shown all the same, its tourniquet target does nothing.
    t.gm().scene1->SetActive(false);
    t.gm().scene3->SetActive(true);
    t.world().Frame();
    t.world().DropOnto(t.UI("scene3/tray/handTightIdleAnimation"),
                       t.UI("scene3/targets/handTightTarget"));
    EXPECT_FALSE(t.gm().handTightUsed);
}

}  // namespace
}  // namespace game_tests
