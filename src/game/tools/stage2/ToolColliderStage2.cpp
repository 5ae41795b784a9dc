// Steps and routines of the stage-2 contact branches of ToolCollider.
#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"

namespace {
using engine::Child;
namespace use2 = treatment::stage2::toolUse;
namespace hints2 = treatment::stage2::handPointers;

// The attach clips start on contact and run alone for this long before the mask on the patient is
// shown.
constexpr double kOxygenMaskAttachSeconds = 0.9;
constexpr double kMedicineChewSeconds = 2.5;

}  // namespace

// The highlight and the target hint go off at once and both attach clips start in the same call.
// The mask on the patient follows 0.9 s later from EnablingOxygenMaskImage.
void ToolCollider::OxygenMaskContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    Child(gm.scene2CharacterToolUse[p], use2::oxygenMaskHighlight)->SetActive(false);
    StartCoroutine(EnablingOxygenMaskImage());
    gm.oxygenMaskIdleAnimation->Play(GameManager::PatientClip(p, "OxygenMaskIdleAttachAnim"));
    gm.oxygenMaskUseAnimation->Play("OxygenMaskAttachAnim");
    Child(gm.scene2CharactersToolHandPointers[p],
          {hints2::oxygenMaskHints, treatment::handPointerGroup::toTarget})
        ->SetActive(false);
}

// The branch's eyebrow clip and lip sprite 2 are patient expression 2, which the shared frame
// of the branch shows after these steps.
void ToolCollider::MedicineContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    Child(gm.scene2CharacterToolUse[p], use2::medicineHighlight)->SetActive(false);
    gm.medicineIdleAnimation->Play(GameManager::PatientClip(p, "MedicineIdleAnim"));
    StartCoroutine(EnablingMedicineParticleSystem());
}

// ToolDraging on the tray mask stays enabled until this wait ends, so a second contact can start
// the routine again. Both runs then make the same two settings, and the later one changes nothing.
engine::Routine ToolCollider::EnablingOxygenMaskImage() {
    co_await engine::WaitForSeconds(kOxygenMaskAttachSeconds);
    GameManager& gm = *gameManager;
    engine::RequireComponent<ToolDraging>(*gm.oxygenMaskIdleAnimation->node()).SetEnabled(false);
    Child(gm.scene2CharacterToolUse[characterNumber], use2::oxygenMask)->SetActive(true);
}

// Only raises a flag on GameManager and plays the sound, 2.5 s after contact; the particles are
// not started from here.
engine::Routine ToolCollider::EnablingMedicineParticleSystem() {
    co_await engine::WaitForSeconds(kMedicineChewSeconds);
    gameManager->medicineParticleSystemStart = true;
    soundManager->Medicine();
}
