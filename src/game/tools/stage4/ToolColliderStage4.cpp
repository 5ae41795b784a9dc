// Steps and routines of the stage-4 contact branches of ToolCollider: the syringe goes over the
// microscope plate, then the plate goes into the microscope.
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

engine::ClipPlayer* PlayerOf(engine::Node* node) {
    auto* player = node->GetComponent<engine::ClipPlayer>();
    if (!player) engine::Fatal("scene asset broken: '" + node->Path() + "' has no clip player");
    return player;
}

}  // namespace

void ToolCollider::SyringContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    gm.syringIdleAnimation->Play("SyringIdleAttachAnim");
    StartCoroutine(EnablingSyringImage());
    StartCoroutine(DisablingSyringIdleBloodImage());
    engine::Node* inUse = gm.scene4ToolUse->GetChild(0);
    gm.syringUseAnimation->Play("SyringUseAnim");
    // Handle and cover are still hidden here; their clips run once the syringe is shown.
    PlayerOf(inUse->GetChild(0))->Play("SyringHandleUseAnim");
    PlayerOf(inUse->GetChild(1))->Play("SyringCoverUseAnim");
    gm.Scene4HandPointers->GetChild(0)->GetChild(1)->SetActive(false);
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
    gameManager->scene4ToolUse->GetChild(0)->SetActive(true);
}

engine::Routine ToolCollider::DisablingSyringIdleBloodImage() {
    co_await engine::WaitForSeconds(0.9);
    engine::Node* traySyringe = gameManager->syringIdleAnimation->node();
    traySyringe->GetChild(0)->SetActive(false);
    traySyringe->SetActive(false);
}

engine::Routine ToolCollider::EnablingPlateImage() {
    co_await engine::WaitForSeconds(0.9);
    GameManager& gm = *gameManager;
    if (auto* drag = gm.plateIdleAnimation->node()->GetComponent<ToolDraging>()) drag->SetEnabled(false);
    gm.scene4ToolUse->GetChild(2)->SetActive(true);
    if (soundManager) soundManager->PlateOnMicroScope();
    // The pop-up keeps the text that stage 3 left in it.
    gm.PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gm.scene4AllTasksComplete = true;
}

engine::Routine ToolCollider::SyringHandPointer() {
    co_await engine::WaitForSeconds(1.0);
    gameManager->Scene4HandPointers->GetChild(0)->GetChild(2)->SetActive(true);
}
