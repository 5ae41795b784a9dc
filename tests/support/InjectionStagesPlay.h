#pragma once

#include "game/GameManager.h"
#include "platform/engine/Node.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace testing_support {

// Plays stages 6 (injection, cotton, bandage) and 7 (blood-group test) as a player would, and
// reaches them by playing the earlier stages of the stored route through.
class InjectionStagesPlay {
public:
    InjectionStagesPlay(World& world, TreatmentPlay& play) : world_(world), play_(play) {}

    GameManager& gm() const { return play_.gm(); }
    int variant() const { return GameManager::VariantOf(gm().CharacterNumber()); }

    // Stage 6 for the patient: patient 1 after stages 1 and 2; the others along the blood-group
    // route, after stages 1, 2, 3 and 7.
    void ReachStage6(int patient);
    // Stage 7 for a patient other than patient 1, after stages 1, 2 and 3.
    void ReachStage7(int patient);

    // --- Stage 6, each step followed by the wait until the next one is offered ---------------
    engine::Node& Injection() const;  // the plunger injection of the patient's variant
    void OpenVeins();                 // the squeeze (where the stage starts with it), two vein taps
    void DropInjectionOnBottle();
    void FillInjection();             // the plunger pushed to the top
    void CarryInjectionToHand();
    void EmptyInjection();            // the plunger pulled to the bottom
    // Rubs the cotton over its target: `rubs` entries into it. Quick rubs come 4 frames apart
    // (two frames out, two in, so that every physics step sees each side).
    void RubCotton(int rubs, bool quickly = false);
    void PutOnBandage();
    void PlayStage6();

    // Pushes (dy > 0) or pulls the plunger by `dy` scene units over `frames` frames, then lets go.
    void MovePlunger(engine::Node& plunger, float dy, int frames);

    // --- Stage 7 ---------------------------------------------------------------------------
    engine::Node& BloodTestInjection() const { return *gm().scene7ToolUse->GetChild(0); }
    engine::Node& DropButton() const { return *gm().injectionWithButton->GetChild(0); }
    void DropBloodTestInjectionOnTube();
    void DrawBlood(int plungerFrames = 20);
    // Carries the drop injection to tube 0 (O), 1 (B) or 2 (A) and waits for its press hint.
    void CarryDropInjectionTo(int tube);
    void PressDropButton();
    void PlayStage7();

private:
    World& world_;
    TreatmentPlay& play_;
};

}  // namespace testing_support
