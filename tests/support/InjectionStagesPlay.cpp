/*
 * Drives the injection and blood-test stages by taps and drags on scene nodes, running the world
 * on after most steps so that the next one is ready. The small steps are chained by PlayStage6 and
 * PlayStage7, and the Reach methods play the earlier stages first. Steps depend on the state left
 * by the one before, so their order matters.
 */
#include "support/InjectionStagesPlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

namespace {
constexpr float kFullStroke = 300.0f;  // longer than the plunger's track
}

void InjectionStagesPlay::ReachStage6(int patient) {
    play_.Start(patient, patient == 1 ? 0 : 1);
    play_.PlayStage1();
    play_.PlayStage2();
    if (patient != 1) {
        play_.PlayStage3();
        // A failed ASSERT returns from this method only; the calling test continues unless it
        // checks for the failure itself.
        ASSERT_TRUE(gm().scene7->activeInHierarchy()) << "stage 7 did not follow stage 3";
        PlayStage7();
        play_.ClosePopUp();
    }
    ASSERT_TRUE(gm().scene6->activeInHierarchy()) << "stage 6 did not open";
}

void InjectionStagesPlay::ReachStage7(int patient) {
    play_.Start(patient, 1);
    play_.PlayStage1();
    play_.PlayStage2();
    play_.PlayStage3();
    ASSERT_TRUE(gm().scene7->activeInHierarchy()) << "stage 7 did not follow stage 3";
}

engine::Node& InjectionStagesPlay::Injection() const { return *gm().scene6CharacterToolsUse[variant()]->GetChild(0); }

void InjectionStagesPlay::MovePlunger(engine::Node& plunger, float dy, int frames) {
    // The target is relative to where the plunger is now, moved along y only.
    world_.DragAlong(plunger, {plunger.position().xy() + engine::Vec2{0, dy}}, true, frames);
}

void InjectionStagesPlay::OpenVeins() {
    engine::Node* arm = gm().scene6CharacterHands[variant()];
    // Child 6 is tapped only when it is showing, since not every run of the stage begins with it.
    if (arm->GetChild(6)->activeInHierarchy()) {
        world_.Tap(*arm->GetChild(6));
        world_.RunFor(1.7);
    }
    for (int tap = 0; tap < 2; ++tap) {
        world_.Tap(*arm->GetChild(7));
        world_.RunFor(0.2);
    }
}

void InjectionStagesPlay::DropInjectionOnBottle() {
    play_.Drop(*gm().injectionIdleAnimation->node(), "InjectionBottle_Collider");
    world_.RunFor(1.0);
}

void InjectionStagesPlay::FillInjection() {
    MovePlunger(Injection(), kFullStroke, 20);
    world_.RunFor(2.1);
}

// Carried slowly, as a finger would, so the tools touch their targets at the targets' edges.
constexpr int kSlowCarryFrames = 40;

void InjectionStagesPlay::CarryInjectionToHand() {
    world_.DragAlong(Injection(), {play_.Target("InjectionHand_Collider").position().xy()}, true, kSlowCarryFrames);
    world_.RunFor(1.1);
}

void InjectionStagesPlay::EmptyInjection() {
    MovePlunger(Injection(), -kFullStroke, 20);
    world_.RunFor(1.1);
}

void InjectionStagesPlay::RubCotton(int rubs, bool quickly) {
    // The path starts on the target, which counts as the first rub, and each later rub goes 350
    // units out and back. Three slow rubs visit centre, out, centre, out, centre. Quick rubs name
    // each point twice at one frame apiece, giving the four frames per rub.
    const engine::Vec2 centre = play_.Target("Cotton_Collider").position().xy();
    const engine::Vec2 out = centre + engine::Vec2{350, 0};
    std::vector<engine::Vec2> path{centre};
    if (quickly) path.push_back(centre);
    for (int i = 1; i < rubs; ++i) {
        if (quickly) {
            path.insert(path.end(), {out, out, centre, centre});
        } else {
            path.insert(path.end(), {out, centre});
        }
    }
    world_.DragAlong(*gm().cottonIdleAnimation->node(), path, true, quickly ? 1 : 4);
}

void InjectionStagesPlay::PutOnBandage() {
    world_.DragAlong(*gm().bandageIdleAnimation->node(), {play_.Target("Bandage_Collider").position().xy()}, true,
                     kSlowCarryFrames);
}

void InjectionStagesPlay::PlayStage6() {
    OpenVeins();
    DropInjectionOnBottle();
    FillInjection();
    CarryInjectionToHand();
    EmptyInjection();
    RubCotton(20);
    world_.RunFor(1.2);
    PutOnBandage();
}

void InjectionStagesPlay::DropBloodTestInjectionOnTube() {
    play_.Drop(*gm().injectionBloodTestIdleAnimation->node(), "TestTubeWithBlood_Collider");
    world_.RunFor(1.0);
}

void InjectionStagesPlay::DrawBlood(int plungerFrames) {
    DropBloodTestInjectionOnTube();
    MovePlunger(BloodTestInjection(), kFullStroke, plungerFrames);
    world_.RunFor(2.2);
}

void InjectionStagesPlay::CarryDropInjectionTo(int tube) {
    // Tubes count from 0 here but from 1 in the scene's names: tube 0 is "TestingTube1".
    world_.DragAlong(*gm().injectionWithButton, {play_.Target("TestingTube" + std::to_string(tube + 1)).position().xy()},
                     true, kSlowCarryFrames);
    world_.RunFor(1.1);
}

void InjectionStagesPlay::PressDropButton() { world_.Tap(DropButton()); }

void InjectionStagesPlay::PlayStage7() {
    DrawBlood();
    for (int tube = 0; tube < 3; ++tube) {
        CarryDropInjectionTo(tube);
        PressDropButton();
        // After the last tube this wait also counts towards the pop-up: 3.1 s here and 6.0 s below
        // make 9.1 s, just past the 9 s.
        world_.RunFor(3.1);
    }
    // The pop-up is asked for 9 s after the last drop.
    world_.RunFor(6.0);
}

}  // namespace testing_support
