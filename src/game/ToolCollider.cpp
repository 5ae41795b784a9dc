/*
 * Answers a tool that enters a body target: OnTriggerEnter2D looks the two tags up in the branch
 * table and hands the row to Run, which plays the contact in a fixed order. The state is shared
 * through GameManager: the flags set here include locks that ToolDraging reads, so a row can stop
 * one tool and free the next. For example, Drip_Idle on Drip_Collider sets dripUsed, which locks
 * the drip, and clears dripBottelUsed, which frees the bottle.
 */
#include "game/ToolCollider.h"

#include <cstring>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "services/Patients.h"
#include "services/StoredPatient.h"

namespace {

// The blood-draw tools of stage 3 stay still for a patient who goes from the medicine straight to
// the injection.
bool BloodIsDrawn(const ToolCollider& c) {
    // A guard has to return true to let the contact run, hence the negation: a patient with
    // medicineThenInjection gets false, and OnTriggerEnter2D then drops the contact before any
    // flag or step.
    return !PatientRowOf(c.characterNumber).medicineThenInjection;
}

// Stops with a fatal error on a null player before its node is taken. The drag-off entries of the
// table use it where GameManager holds the icon's clip player and not its node.
engine::Node* IconOf(engine::ClipPlayer* player) {
    if (!player) engine::Fatal("scene asset broken: a tool icon's clip player is missing");
    return player->node();
}

}  // namespace

// clang-format off
// Target tag, tool tag, guard, input block, expression stage, drag off, flags at contact, steps.
// The wipe's lock flags change only when its fill is complete, so its steps set them.
const ToolCollider::Branch ToolCollider::kBranches[] = {
    {"BP-Machine_Collider", "BP-Machine_Idle",
     [](const ToolCollider& c) { return !c.gameManager->bpMachineUsed; }, true, 1,
     [](const GameManager& g, engine::Collider2D&) { return IconOf(g.bpMachineIdleAnimation); },
     nullptr, &ToolCollider::BPMachineContact},
    {"Thermometer_Collider", "Thermometer_Idle", nullptr, true, 1, nullptr,
     nullptr, &ToolCollider::ThermometerContact},
    {"Sthethoscope_Collider", "Sthethoscope_Idle", nullptr, false, 1, nullptr,
     [](GameManager& g) { g.sthetoscopeCollide = true; }, &ToolCollider::SthethoscopeContact},
    {"OxygenMask_Collider", "OxygenMask_Idle", nullptr, true, 2, nullptr,
     [](GameManager& g) { g.oxygenMaskCollide = true; }, &ToolCollider::OxygenMaskContact},
    {"Medicine_Collider", "Medicine_Idle", nullptr, false, 2, nullptr,
     [](GameManager& g) { g.medicineUsed = true; }, &ToolCollider::MedicineContact},
    {"HandTight_Collider", "HandTight_Idle", BloodIsDrawn, false, 0, nullptr,
     [](GameManager& g) { g.handTightUsed = true; }, &ToolCollider::HandTightContact},
    {"Wipe_Collider", "Wipe_Idle", BloodIsDrawn, false, 0, nullptr,
     nullptr, &ToolCollider::WipeContact},
    {"Drip_Collider", "Drip_Idle", BloodIsDrawn, false, 0, nullptr,
     [](GameManager& g) { g.dripUsed = true; g.dripBottelUsed = false; }, &ToolCollider::DripContact},
    {"DripBottle_Collider", "DripBottle_Idle", BloodIsDrawn, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return IconOf(g.dripBottleIdleAnimation); },
     nullptr, &ToolCollider::DripBottleContact},
    {"DripBottleFilled_Collider", "DripBottleFilled_Idle", BloodIsDrawn, false, 0, nullptr,
     nullptr, &ToolCollider::DripBottleFilledContact},
    {"Syring_Collider", "Syring_Idle", nullptr, false, 0, nullptr,
     [](GameManager& g) { g.syringUsed = true; }, &ToolCollider::SyringContact},
    {"Plate_Collider", "Plate_Idle", nullptr, false, 0, nullptr,
     [](GameManager& g) { g.plateUsed = true; }, &ToolCollider::PlateContact},
    {"Bactaria1", "Lazer_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return IconOf(g.lazerIdleAnimation); },
     [](GameManager& g) { g.lazerUsed = false; g.blueDropperUsed = true; }, &ToolCollider::Bactaria1LazerContact},
    {"Bactaria2", "BlueDropper_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return IconOf(g.blueDropperIdleAnimation); },
     [](GameManager& g) { g.lazerUsed = false; g.blueDropperUsed = true; },
     &ToolCollider::Bactaria2BlueDropperContact},
    {"Bactaria3", "Lazer_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return IconOf(g.lazerIdleAnimation); },
     [](GameManager& g) { g.lazerUsed = true; }, &ToolCollider::Bactaria3LazerContact},
    {"Bactaria4", "Lazer_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return IconOf(g.lazerIdleAnimation); },
     [](GameManager& g) { g.lazerUsed = true; g.greenLiquidUsed = false; g.scene5AllTasksComplete = true; },
     &ToolCollider::Bactaria4LazerContact},
    {"Bactaria5", "GreenLiquid_Idle", nullptr, false, 0, nullptr,
     [](GameManager& g) { g.greenLiquidUsed = true; g.lazerUsed = false; },
     &ToolCollider::Bactaria5GreenLiquidContact},
    {"Bactaria6", "Lazer_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return IconOf(g.lazerIdleAnimation); },
     [](GameManager& g) { g.lazerUsed = true; g.scene5AllTasksComplete = true; },
     &ToolCollider::Bactaria6LazerContact},
    {"InjectionBottle_Collider", "Injection_Idle", nullptr, false, 0, nullptr,
     [](GameManager& g) { g.injectionUsed = true; }, &ToolCollider::InjectionBottleContact},
    {"InjectionHand_Collider", "InjectionSlider", nullptr, false, 0,
     [](const GameManager&, engine::Collider2D& tool) { return tool.node(); },
     [](GameManager& g) { g.injectionCantBeDrag = true; }, &ToolCollider::InjectionHandContact},
    {"Cotton_Collider", "Cotton_Idle", nullptr, false, 0, nullptr,
     nullptr, &ToolCollider::CottonContact},
    {"Bandage_Collider", "Bandage_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return IconOf(g.bandageIdleAnimation); },
     [](GameManager& g) { g.bandageUsed = true; g.scene6AllTasksComplete = true; },
     &ToolCollider::BandageContact},
    {"TestTubeWithBlood_Collider", "InjectionBloodTest_Idle", nullptr, false, 0, nullptr,
     [](GameManager& g) { g.injectionBloodTestUsed = true; }, &ToolCollider::TestTubeWithBloodContact},
    {"TestingTube1", "InjectionWithButton_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return g.injectionWithButton; },
     [](GameManager& g) { g.injectionCollideWithTestTube1 = true; }, &ToolCollider::TestingTube1Contact},
    {"TestingTube2", "InjectionWithButton_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return g.injectionWithButton; },
     [](GameManager& g) { g.injectionCollideWithTestTube2 = true; }, &ToolCollider::TestingTube2Contact},
    {"TestingTube3", "InjectionWithButton_Idle", nullptr, false, 0,
     [](const GameManager& g, engine::Collider2D&) { return g.injectionWithButton; },
     [](GameManager& g) { g.injectionCollideWithTestTube3 = true; }, &ToolCollider::TestingTube3Contact},
};
// clang-format on

ToolCollider::ToolCollider() {
    // Nothing ties the string to the method: after a rename, the exposed name still has to match
    // the one that is asked for.
    Expose("ToolCompleteSound", [this] { ToolCompleteSound(); });
    Expose("RemoveBactaria1AndShowBactaria2", [this] { RemoveBactaria1AndShowBactaria2(); });
    Expose("RemoveBactaria3AndShowBactaria4", [this] { RemoveBactaria3AndShowBactaria4(); });
    Expose("RemoveBactaria5AndShowBactaria6", [this] { RemoveBactaria5AndShowBactaria6(); });
}

// The engine runs this before the first contact, even for a target shown under a tool that is
// already held there.
void ToolCollider::Start() {
    engine::RequireObjects(*this, gameManager, soundManager);
    // Until here the number is 0, and BloodIsDrawn and Variant would answer for patient 0 whoever
    // is stored.
    characterNumber = StoredPatient(engine());
}

// ToolDraging calls the same GameManager::VariantOf, so its hints and the contact steps agree on
// the variant.
int ToolCollider::Variant() const { return GameManager::VariantOf(characterNumber); }

void ToolCollider::OnTriggerEnter2D(engine::Collider2D& other) {
    const std::string& target = node()->tag();
    const std::string& tool = other.tag();
    for (const Branch& branch : kBranches) {
        // The tool alone does not pick a row: Lazer_Idle stands in four of them, and the target
        // tells Bactaria1 from Bactaria3.
        if (target != branch.targetTag || tool != branch.toolTag) continue;
        // A refusal moves on to the next row, but no pair of tags occurs twice in the table, so in
        // effect the contact is dropped. This is what happens when the BP machine touches its
        // target again after bpMachineUsed is set.
        if (branch.guard && !branch.guard(*this)) continue;
        Run(branch, other);
        return;
    }
}

void ToolCollider::Run(const Branch& branch, engine::Collider2D& tool) {
    // Input goes off before the flags and steps. The wait for its return runs beside them and does
    // not delay them.
    if (branch.inputBlock) {
        TurnOffEventSystem();
        StartCoroutine(TurnOnEventSystem());
    }
    // The flags change first, so the steps and whatever they start already see the new state.
    if (branch.flags) branch.flags(*gameManager);
    (this->*branch.steps)(tool);
    if (branch.expressionStage != 0) gameManager->ShowExpression(branch.expressionStage, 2);
    // The drag goes off last, after the steps have had the tool. The row names the icon to hold:
    // the InjectionSlider row returns the tool's own node, the other rows with an entry read it
    // from GameManager.
    if (branch.dragOff) {
        engine::Node* icon = branch.dragOff(*gameManager, tool);
        if (!icon)
            engine::Fatal("scene asset broken: no tool icon to hold at '" + node()->Path() + "'");
        engine::RequireComponent<ToolDraging>(*icon).SetEnabled(false);
    }
}

void ToolCollider::TurnOffEventSystem() {
    if (!gameManager->eventSystem)
        engine::Fatal("scene asset broken: the treatment scene has no eventSystem");
    gameManager->eventSystem->SetActive(false);
}

// Uses eventSystem without a check, because Run calls TurnOffEventSystem first and that ends in a
// fatal error when it is missing. Another caller has to keep this order.
engine::Routine ToolCollider::TurnOnEventSystem() {
    co_await engine::WaitForSeconds(0.5);
    gameManager->eventSystem->SetActive(true);
}

// A call made while something plays only silences it, and the completion sound then needs another
// call. A missing source counts as silence, so ToolComplete is still called.
void ToolCollider::ToolCompleteSound() {
    engine::AudioSource* source = soundManager->source();
    if (source && source->isPlaying()) {
        source->Stop();
        return;
    }
    soundManager->ToolComplete();
}
