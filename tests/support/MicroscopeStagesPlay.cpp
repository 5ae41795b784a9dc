/*
 * Plays stages 4 and 5 the way a finger would: dropping tools, tapping the syringe handle and
 * steering the glass by the stick. The Reach methods build on each other, stage 5 going through
 * stage 4 and that through stages 1 to 3, so a test needs a single call. Scene objects are looked
 * up through gm() at each use. Steps are spaced by game time run on the shared world, and the next
 * step relies on those waits.
 */
#include "support/MicroscopeStagesPlay.h"

#include <gtest/gtest.h>

#include "game/tools/stage5/JoyStick.h"
#include "game/tools/stage5/MagnifierGlass.h"
#include "platform/engine/Engine.h"

namespace testing_support {

using engine::Node;
using engine::Vec2;

void MicroscopeStagesPlay::ReachStage4(int patient) {
    // Route 0 is the one played here. A failed ASSERT_TRUE leaves only the method it stands in,
    // not the test that called it.
    play_.Start(patient, 0);
    play_.PlayStage1();
    play_.PlayStage2();
    play_.PlayStage3();
    ASSERT_TRUE(gm().scene4->activeInHierarchy()) << "stage 4 did not follow stage 3";
}

void MicroscopeStagesPlay::ReachStage5(int patient) {
    ReachStage4(patient);
    PlayStage4();
    ASSERT_TRUE(gm().scene5->activeInHierarchy()) << "stage 5 did not follow stage 4";
    world_.RunFor(1.0);
}

void MicroscopeStagesPlay::DropSyringe() {
    play_.Drop(*gm().syringIdleAnimation->node(), "Syring_Collider");
    world_.RunFor(1.1);
}

void MicroscopeStagesPlay::PushHandle(int times, double apart) {
    for (int push = 0; push < times; ++push) {
        world_.Tap(SyringHandle());
        // The wait follows the last tap too: three pushes at 0.4 s include 1.2 s of waiting, to
        // which PlayStage4 adds 1.3 s before the plate.
        world_.RunFor(apart);
    }
}

void MicroscopeStagesPlay::DropPlate() { play_.Drop(*gm().plateIdleAnimation->node(), "Plate_Collider"); }

void MicroscopeStagesPlay::PlayStage4() {
    DropSyringe();
    PushHandle(3);
    world_.RunFor(1.3);
    DropPlate();
    play_.ClosePopUp();
}

JoyStick& MicroscopeStagesPlay::Stick() const {
    auto* stick = world_.engine().FindObjectOfType<JoyStick>();
    if (!stick) {
        ADD_FAILURE() << "the treatment scene has no microscope stick";
        // A reference has to be returned and there is none, so the run ends here, after the
        // failure has been recorded.
        std::abort();
    }
    return *stick;
}

Node& MicroscopeStagesPlay::Glass() const { return *Stick().magnifierGlass; }

bool MicroscopeStagesPlay::ToolOffered() const {
    for (int i = 0; i < 3; ++i) {
        if (gm().scene5ToolIdle->GetChild(i)->activeInHierarchy()) return true;
    }
    return false;
}

void MicroscopeStagesPlay::HoldFinger(Vec2 displacement) {
    finger_ = kFingerStart;
    world_.PointerDown(finger_);
    // finger_ keeps the moved position, so LiftFinger raises the finger where it was last
    // reported.
    finger_ = finger_ + displacement;
    world_.PointerMove(finger_);
}

void MicroscopeStagesPlay::LiftFinger() { world_.PointerUp(finger_); }

void MicroscopeStagesPlay::SteerGlassOnto(const Node& bacterium) {
    ASSERT_TRUE(bacterium.activeInHierarchy()) << bacterium.Path() << " is not shown";
    // Only the direction of this vector counts, as the scaling below makes the displacement 200
    // long. With way (0, -2) the factor is -100, the displacement (0, 200), and the finger goes
    // from (300, 150) to (300, 350).
    const Vec2 way = bacterium.position().xy() - Glass().position().xy();
    // The glass goes against the finger; any displacement past 1 world unit (a tenth of the screen
    // height) gives full speed.
    HoldFinger(way * (-200.0f / way.Length()));
    for (int frame = 0; frame < 900 && !ToolOffered(); ++frame) world_.Frame();
    // The finger goes up before the check, so a failed search does not leave it pressed.
    LiftFinger();
    ASSERT_TRUE(ToolOffered()) << "the glass never reached " << bacterium.Path();
}

double MicroscopeStagesPlay::TreatWithLazer(int index) {
    SteerGlassOnto(Bacterium(index));
    world_.DropOnto(*gm().lazerIdleAnimation->node(), Bacterium(index));
    // Indices count from 0 and clip names from 1: index 2 looks for "LazerBactaria3KillAnim".
    return play_.FirstTime("clip", "clip", "LazerBactaria" + std::to_string(index + 1) + "KillAnim");
}

void MicroscopeStagesPlay::PlayStage5() {
    TreatWithLazer(0);
    // SteerGlassOnto ends as soon as any tool is on offer, so the last one must be gone by now or
    // the next search would run no frames.
    world_.RunFor(5.1);
    TreatWithLazer(2);
    world_.RunFor(5.1);
    TreatWithLazer(3);
    play_.ClosePopUp();
}

}  // namespace testing_support
