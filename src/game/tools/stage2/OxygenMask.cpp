#include "game/tools/stage2/OxygenMask.h"

#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace {
constexpr double kGasDelaySeconds = 0.75;
constexpr double kGasFlowSeconds = 5.0;
constexpr double kCompleteDelaySeconds = 6.5;
}  // namespace

void OxygenMask::Start() {
    characterNumber = StoredSettings::PatientNumber(engine());
    gameManager = engine().FindObjectOfType<GameManager>();
    soundManager = engine().FindObjectOfType<SoundManager>();
    StartCoroutine(StartOxygenGas());
    StartCoroutine(OxygenMaskTaskComplete());
}

engine::Routine OxygenMask::StartOxygenGas() {
    co_await engine::WaitForSeconds(kGasDelaySeconds);
    soundManager->OxygenMask();
    co_await engine::WaitForSeconds(kGasFlowSeconds);
    node()->GetChild(0)->SetActive(false);
}

engine::Routine OxygenMask::OxygenMaskTaskComplete() {
    co_await engine::WaitForSeconds(kCompleteDelaySeconds);
    const int p = characterNumber;
    GameManager& gm = *gameManager;
    soundManager->ToolComplete();
    gm.oxygenMaskUsed = true;
    gm.scene2->GetChild(1)->GetChild(1)->GetComponent<ToolDraging>()->SetEnabled(false);
    gm.oxygenMaskIdleAnimation->Play("Character" + std::to_string(p + 1) +
                                     "OxygenMaskIdleDeAttachAnim");
    // This node goes off here; the routine ends with this step.
    gm.scene2CharacterToolUse[p]->GetChild(0)->SetActive(false);
    gm.scene2CharacterToolUse[p]->GetChild(1)->SetActive(false);
    gm.medicineUsed = false;
    gm.oxygenMaskParticleSystemStart = true;
    gm.ShowExpression(2, 0);
}
