// Steps and routines of the stage-4 contact branches of ToolCollider: the syringe goes over the
// microscope plate, then the plate goes into the microscope.
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"

namespace {

using engine::Child;
using engine::RequireComponent;
namespace use4 = treatment::stage4::toolUse;
namespace hints4 = treatment::stage4::handPointers;

}  // namespace

void ToolCollider::SyringContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    gm.syringIdleAnimation->Play("SyringIdleAttachAnim");
    StartCoroutine(EnablingSyringImage());
    StartCoroutine(DisablingSyringIdleBloodImage());
    engine::Node* inUse = Child(gm.scene4ToolUse, use4::syring);
    gm.syringUseAnimation->Play("SyringUseAnim");
    // Handle and cover are still hidden here; their clips run once the syringe is shown.
    RequireComponent<engine::ClipPlayer>(*Child(inUse, treatment::stage4::syring::handle))
        .Play("SyringHandleUseAnim");
    RequireComponent<engine::ClipPlayer>(*Child(inUse, treatment::stage4::syring::cover))
        .Play("SyringCoverUseAnim");
    Child(gm.Scene4HandPointers, {hints4::syringHints, treatment::handPointerGroup::toTarget})
        ->SetActive(false);
    StartCoroutine(SyringHandPointer());
}

void ToolCollider::PlateContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    gm.plateIdleAnimation->Play("PlateIdleAnim");
    StartCoroutine(EnablingPlateImage());
    gm.plateUseAnimation->Play("PlateUseAnim");
    gm.plateBloodIdleAnimation->Play("BloodIdleAnim");
}

engine::Routine ToolCollider::EnablingSyringImage() {
    co_await engine::WaitForSeconds(1.0);
    Child(gameManager->scene4ToolUse, use4::syring)->SetActive(true);
}

engine::Routine ToolCollider::DisablingSyringIdleBloodImage() {
    co_await engine::WaitForSeconds(0.9);
    engine::Node* traySyringe = gameManager->syringIdleAnimation->node();
    Child(traySyringe, treatment::stage4::syringIdleAnimation::bloodInTraySyringe)
        ->SetActive(false);
    traySyringe->SetActive(false);
}

engine::Routine ToolCollider::EnablingPlateImage() {
    co_await engine::WaitForSeconds(0.9);
    GameManager& gm = *gameManager;
    RequireComponent<ToolDraging>(*gm.plateIdleAnimation->node()).SetEnabled(false);
    Child(gm.scene4ToolUse, use4::plateInMicroscope)->SetActive(true);
    soundManager->PlateOnMicroScope();
    // The pop-up keeps the text that stage 3 left in it.
    gm.PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gm.scene4AllTasksComplete = true;
}

engine::Routine ToolCollider::SyringHandPointer() {
    co_await engine::WaitForSeconds(1.0);
    Child(gameManager->Scene4HandPointers, hints4::pushTheHandle)->SetActive(true);
}
