/*
 * Plays the oxygen treatment and then passes stage 2 on to the medicine. Start stores the patient
 * index and launches two routines side by side: one times the sound and the gas flow, the other
 * finishes the tool. They do not wait for each other, so only their delays keep them in order.
 */
#include "game/tools/stage2/OxygenMask.h"

#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {
using engine::Child;
namespace use2 = treatment::stage2::toolUse;

constexpr double kGasDelaySeconds = 0.75;
constexpr double kGasFlowSeconds = 5.0;
constexpr double kCompleteDelaySeconds = 6.5;
}  // namespace

void OxygenMask::Start() {
    engine::RequireObjects(*this, gameManager, soundManager);
    characterNumber = StoredPatient(engine());
    StartCoroutine(StartOxygenGas());
    StartCoroutine(OxygenMaskTaskComplete());
}

engine::Routine OxygenMask::StartOxygenGas() {
    co_await engine::WaitForSeconds(kGasDelaySeconds);
    soundManager->OxygenMask();
    co_await engine::WaitForSeconds(kGasFlowSeconds);
    Child(node(), treatment::stage2::oxygenMask::oxygenFlow)->SetActive(false);
}

engine::Routine OxygenMask::OxygenMaskTaskComplete() {
    co_await engine::WaitForSeconds(kCompleteDelaySeconds);
    const int p = characterNumber;
    GameManager& gm = *gameManager;
    soundManager->ToolComplete();
    gm.oxygenMaskUsed = true;
    engine::RequireComponent<ToolDraging>(
        *Child(gm.scene2, treatment::stage2::scene::oxygenMaskIdleAnimation))
        .SetEnabled(false);
    gm.oxygenMaskIdleAnimation->Play(GameManager::PatientClip(p, "OxygenMaskIdleDeAttachAnim"));
    // This node goes off here; the routine ends with this step.
    Child(gm.scene2CharacterToolUse[p], use2::oxygenMask)->SetActive(false);
    Child(gm.scene2CharacterToolUse[p], use2::oxygenMaskHighlight)->SetActive(false);
    // Clearing the next tool's flag as this one's is set is the same hand-over that the stage-1
    // tools use.
    gm.medicineUsed = false;
    gm.oxygenMaskParticleSystemStart = true;
    gm.ShowExpression(2, 0);
}
