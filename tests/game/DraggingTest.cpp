#include <gtest/gtest.h>

#include "TreatmentWorld.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace game_tests {
namespace {

using engine::Vec2;

const std::string kU1 = "scene1/toolUse/characterToolUse[0]/";
const std::string kH1 = "scene1/handPointers/scene1charactersToolhandPointers[0]/";

class Dragging : public ::testing::Test {
  protected:
    void SetUp() override { t.Start(0); }
    engine::Node& Tool(const std::string& name) { return t.UI("scene1/tray/" + name); }
    // A drag that ends on empty floor below the patient, away from every target.
    void DropOnFloor(engine::Node& tool) { t.world().DragAlong(tool, {{1300, 900}}); }
    TreatmentWorld t;
};

TEST_F(Dragging, AFreeToolFollowsTheFingerAndGoesBackToItsTrayWhenLetGo) {
    engine::Node& bp = Tool("bpMachineIdleAnimation");
    const engine::Vec3 start = bp.position();
    t.world().DragAlong(bp, {{1300, 900}}, false);
    EXPECT_NEAR(bp.position().x, 1300, 1.0f);
    EXPECT_NEAR(bp.position().y, 900, 1.0f);
    EXPECT_TRUE(t.On(kU1 + "bpMachineHighlight")) << "drop highlight while held";
    EXPECT_TRUE(t.On(kH1 + "bpMachineHints/toTarget")) << "drop hint while held";
    EXPECT_FALSE(t.On(kH1 + "bpMachineHints/atTray"));

    t.world().PointerUp({1300, 900});
    EXPECT_EQ(bp.position(), start);
    EXPECT_FALSE(t.On(kU1 + "bpMachineHighlight"));
    EXPECT_FALSE(t.On(kH1 + "bpMachineHints/toTarget"));
    EXPECT_FALSE(t.On(kH1 + "bpMachineHints/atTray"))
        << "only the stethoscope and the mask show it again";
}

// The thermometer is locked until the machine is done and again once it has been used: locked,
// a press shows nothing and a drag leaves it where it is; free, a tap picks it up and shows its
// highlight until a tap off every target puts it back, and a drag hides it again when it ends,
// wherever the tool is let go. (A tool let go off its target
// shows no hint again, so each phase plays a treatment of its own.)
TEST(DraggingLocks, ALockedToolStaysButAFreeOneReturnsAndHidesItsHighlight) {
    struct Phase {
        const char* step;  // played up to; nullptr: the start
        bool locked;
    };
    const Phase phases[] = {{nullptr, true},
                            {"drop the thermometer in the mouth", false},
                            {"drop the stethoscope on the chest", true}};
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.step ? phase.step : "the start");
        TreatmentWorld t;
        t.Start(0);
        engine::Node& thermometer = t.UI("scene1/tray/thermometerIdleAnimation");
        if (phase.step) {
            ASSERT_TRUE(t.play().PlayUntil(phase.step));
        }
        const engine::Vec3 home = thermometer.position();
        t.world().Tap(thermometer);
        EXPECT_EQ(t.On(kU1 + "thermometerHighlight"), !phase.locked);
        if (!phase.locked) {
            t.world().TapScreen(t.engine().screen().WorldToScreen({1300, 900}));
            EXPECT_FALSE(t.On(kU1 + "thermometerHighlight")) << "a tap off target puts it back";
            EXPECT_EQ(thermometer.position(), home);
        }

        t.world().DragAlong(thermometer, {{1300, 900}}, false);
        EXPECT_EQ(thermometer.position() == home, phase.locked)
            << "only a free tool follows the finger";
        t.world().PointerUp({1300, 900});
        EXPECT_EQ(thermometer.position(), home);
        EXPECT_FALSE(t.On(kU1 + "thermometerHighlight")) << "the end of a drag hides it";
    }
}

TEST_F(Dragging, MovementFollowsTheFingerInCanvasUnits) {
    t.engine().screen().SetSize(3840, 2160);
    ASSERT_FLOAT_EQ(t.gm().canvas->scaleFactor(), 2.0f);
    engine::Node& bp = Tool("bpMachineIdleAnimation");
    const engine::Vec3 start = bp.position();
    const Vec2 press = t.world().ScreenPointOf(bp);
    t.world().PointerDown(press);
    t.world().PointerMove(press + Vec2{24, 0});
    EXPECT_FLOAT_EQ(bp.position().x - start.x, 12.0f) << "24 screen pixels are 12 canvas units";
    EXPECT_FLOAT_EQ(bp.position().y, start.y);
    t.world().PointerUp(press + Vec2{24, 0});
}

// The stethoscope and the oxygen mask show their pick-up hint again when let go before they
// have touched their target, and keep it hidden after.
TEST_F(Dragging, StethoscopePickUpHintReturnsOnlyBeforeItsContact) {
    engine::Node& stethoscope = Tool("sthethoscopeIdleAnimation");
    // The thermometer's completion frees the stethoscope and shows its hints.
    ASSERT_TRUE(t.play().PlayUntil("drop the stethoscope on the chest"));
    ASSERT_TRUE(t.On(kH1 + "sthethoscopeHints/atTray"));

    t.world().DragAlong(stethoscope, {{1300, 900}}, false);
    EXPECT_EQ(t.SpriteOf(stethoscope), "tool-stethoscope-held");
    EXPECT_FALSE(t.On(kH1 + "sthethoscopeHints/atTray"));
    t.world().PointerUp({1300, 900});
    EXPECT_TRUE(t.On(kH1 + "sthethoscopeHints/atTray"));
    EXPECT_EQ(t.SpriteOf(stethoscope), "tool-stethoscope");

    t.world().DropOnto(stethoscope, t.UI("scene1/patients/characters[0]/sthethoscopeTarget"));
    EXPECT_TRUE(t.gm().sthetoscopeCollide);
    EXPECT_FALSE(t.On(kH1 + "sthethoscopeHints/atTray"));
    EXPECT_FALSE(t.On(kH1 + "sthethoscopeHints/toTarget"));
}

TEST(DraggingStage2, OxygenMaskPickUpHintReturnsOnlyBeforeItsContact) {
    TreatmentWorld t;
    t.Start(2);
    ASSERT_TRUE(t.play().PlayUntil("drop the oxygen mask on the face"));
    const std::string h2 =
        "scene2/handPointers/scene2CharactersToolHandPointers[2]/oxygenMaskHints/";
    ASSERT_TRUE(t.On(h2 + "atTray"));
    engine::Node& mask = t.UI("scene2/tray/oxygenMaskIdleAnimation");

    t.world().DragAlong(mask, {{1300, 950}});
    EXPECT_TRUE(t.On(h2 + "atTray"));
    EXPECT_FALSE(t.On(h2 + "toTarget"));
    EXPECT_FALSE(t.On("scene2/toolUse/scene2CharacterToolUse[2]/oxygenMaskHighlight"));

    t.world().DropOnto(mask, t.UI("scene2/patients/scene2Characters[2]/oxygenMaskTarget"), false);
    EXPECT_TRUE(t.gm().oxygenMaskCollide);
    t.world().RunFor(0.6);  // past the input block, so the release reaches the mask
    t.world().PointerUp(t.world().ScreenPointOf(mask));
    EXPECT_FALSE(t.On(h2 + "atTray"));
}

TEST(DraggingPatient1, StageThreeToolsIgnorePatientOne) {
    TreatmentWorld t;
    t.Start(1);
    // Stage 3 is never opened for patient 1; show it to try its tools all the same.
    t.UI("scene1").SetActive(false);
    for (const char* shown : {"scene3", "scene3/toolUse/scene3CharactersToolsUse[0]",
                              "scene3/scene3CharactersToolUseHandPointers",
                              "scene3/scene3CharactersToolUseHandPointers/handTightHints"}) {
        t.UI(shown).SetActive(true);
    }
    t.world().Frame();
    engine::Node& tourniquet = t.UI("scene3/tray/handTightIdleAnimation");
    t.world().DragAlong(tourniquet, {{1300, 900}}, false);
    EXPECT_FALSE(t.On("scene3/toolUse/scene3CharactersToolsUse[0]/handTightHighlight"));
    EXPECT_TRUE(t.On("scene3/scene3CharactersToolUseHandPointers/handTightHints/atTray"));
    t.world().PointerUp({1300, 900});
}

namespace taps {

// A player who cannot drag: a tap picks the tool up, the next tap sets it down.
class TapCarry : public ::testing::Test {
  protected:
    void SetUp() override { t.Start(0); }
    engine::Node& Tool(const std::string& name) { return t.UI("scene1/tray/" + name); }
    void TapWorld(Vec2 world) { t.world().TapScreen(t.engine().screen().WorldToScreen(world)); }
    TreatmentWorld t;
};

// Held, the tool grows a little and shows its highlight and the way to its target, but follows
// no finger; a tap off every target, or on the tray, puts it back as a drag let go there would.
TEST_F(TapCarry, ATapPicksAToolUpAndATapOffTargetOrOnTheTrayPutsItBack) {
    engine::Node& bp = Tool("bpMachineIdleAnimation");
    const engine::Vec3 home = bp.position();
    const engine::Vec3 scale = bp.localScale();
    for (bool onTheTray : {false, true}) {
        SCOPED_TRACE(onTheTray ? "a tap on the tray" : "a tap on the floor");
        t.world().Tap(bp);
        EXPECT_GT(bp.localScale().x, scale.x) << "a held tool is lifted";
        EXPECT_TRUE(t.On(kU1 + "bpMachineHighlight"));
        EXPECT_TRUE(t.On(kH1 + "bpMachineHints/toTarget"));
        t.world().PointerDown(t.engine().screen().WorldToScreen({1300, 900}));
        t.world().PointerMove(t.engine().screen().WorldToScreen({1250, 850}));
        EXPECT_EQ(bp.position(), home) << "a held tool follows no finger";
        t.world().PointerUp(t.engine().screen().WorldToScreen({1250, 850}));
        // That release was off target: the tool is back. Pick it up again for the tap under test.
        t.world().Tap(bp);
        if (onTheTray) {
            t.world().Tap(bp);
        } else {
            TapWorld({1300, 900});
        }
        t.world().Frame(3);
        EXPECT_EQ(bp.position(), home);
        EXPECT_EQ(bp.localScale(), scale);
        EXPECT_FALSE(t.On(kU1 + "bpMachineHighlight"));
        EXPECT_FALSE(t.On(kH1 + "bpMachineHints/toTarget"));
    }
}

// A tap on the target brings the tool's collider onto the target's: the same contact as a drag
// there, with its input block; the machine stays on the arm and the pump becomes due.
TEST_F(TapCarry, ATapOnTheTargetMakesTheSameContactAsADrag) {
    engine::Node& bp = Tool("bpMachineIdleAnimation");
    engine::Node& target = t.play().Target("BP-Machine_Collider");
    const engine::Vec3 home = bp.position();
    t.world().Tap(bp);
    // Near the target's edge still counts: the targets of a tap are generous.
    const engine::Rect r = target.WorldRect();
    TapWorld(r.center + Vec2{r.size.x / 2 + 20, 0});
    t.world().Frame(2);
    EXPECT_FALSE(t.engine().InputDispatcherActive()) << "the contact's input block";
    t.world().RunFor(1.0);
    EXPECT_NE(bp.position(), home) << "the contact keeps the machine on the arm";
    EXPECT_TRUE(t.On(kH1 + "bpMachineHints/pressThePump"));
}

// A locked tool is not picked up: the tap shows nothing and a later tap elsewhere does nothing.
TEST_F(TapCarry, ALockedToolIsNotPickedUp) {
    engine::Node& thermometer = Tool("thermometerIdleAnimation");
    const engine::Vec3 scale = thermometer.localScale();
    t.world().Tap(thermometer);
    EXPECT_EQ(thermometer.localScale(), scale);
    EXPECT_FALSE(t.On(kU1 + "thermometerHighlight"));
    // The machine is still free: a tap on it now picks it up.
    engine::Node& bp = Tool("bpMachineIdleAnimation");
    t.world().Tap(bp);
    EXPECT_TRUE(t.On(kU1 + "bpMachineHighlight"));
}

}  // namespace taps

}  // namespace
}  // namespace game_tests
