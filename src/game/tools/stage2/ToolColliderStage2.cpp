// Steps and routines of the stage-2 contact branches of ToolCollider.
#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace {
constexpr double kOxygenMaskAttachSeconds = 0.9;
constexpr double kMedicineChewSeconds = 2.5;

std::string PatientClip(int p, const char* suffix) {
    return "Character" + std::to_string(p + 1) + suffix;
}
}  // namespace

void ToolCollider::OxygenMaskContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    gm.scene2CharacterToolUse[p]->GetChild(1)->SetActive(false);
    StartCoroutine(EnablingOxygenMaskImage());
    gm.oxygenMaskIdleAnimation->Play(PatientClip(p, "OxygenMaskIdleAttachAnim"));
    gm.oxygenMaskUseAnimation->Play("OxygenMaskAttachAnim");
    gm.scene2CharactersToolHandPointers[p]->GetChild(0)->GetChild(1)->SetActive(false);
}

// The branch's eyebrow clip and lip sprite 2 are patient expression 2, which the shared frame
// of the branch shows after these steps.
void ToolCollider::MedicineContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    gm.scene2CharacterToolUse[p]->GetChild(3)->SetActive(false);
    gm.medicineIdleAnimation->Play(PatientClip(p, "MedicineIdleAnim"));
    StartCoroutine(EnablingMedicineParticleSystem());
}

engine::Routine ToolCollider::EnablingOxygenMaskImage() {
    co_await engine::WaitForSeconds(kOxygenMaskAttachSeconds);
    GameManager& gm = *gameManager;
    gm.oxygenMaskIdleAnimation->node()->GetComponent<ToolDraging>()->SetEnabled(false);
    gm.scene2CharacterToolUse[characterNumber]->GetChild(0)->SetActive(true);
}

engine::Routine ToolCollider::EnablingMedicineParticleSystem() {
    co_await engine::WaitForSeconds(kMedicineChewSeconds);
    gameManager->medicineParticleSystemStart = true;
    soundManager->Medicine();
}
