// Steps and routines of the stage-7 contact branches of ToolCollider.
#include "game/ToolCollider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

engine::Node* Hint(const GameManager& gm, int k) { return gm.scene7HandPointers->GetChild(0)->GetChild(k); }

void PlayOnDropInjection(const GameManager& gm, const char* clip) {
    auto* player = gm.injectionWithButton->GetComponent<engine::ClipPlayer>();
    if (!player) engine::Fatal("scene asset broken: the drop injection has no clip player");
    player->Play(clip);
}

}  // namespace

void ToolCollider::TestTubeWithBloodContact(engine::Collider2D& /*tool*/) {
    gameManager->scene7ToolUse->GetChild(1)->SetActive(false);
    gameManager->injectionBloodTestIdleAnimation->Play();
    StartCoroutine(EnablingInjectionSliderForBloodTest());
}

engine::Routine ToolCollider::EnablingInjectionSliderForBloodTest() {
    co_await engine::WaitForSeconds(0.9);
    gameManager->scene7ToolUse->GetChild(0)->SetActive(true);
    Hint(*gameManager, 1)->SetActive(true);
}

void ToolCollider::TestingTube1Contact(engine::Collider2D& /*tool*/) {
    PlayOnDropInjection(*gameManager, "InjectionWithButtonAttachTestTubeOAnim");
    StartCoroutine(HandPointerForTestTubeO());
}

void ToolCollider::TestingTube2Contact(engine::Collider2D& /*tool*/) {
    PlayOnDropInjection(*gameManager, "InjectionWithButtonAttachTestTubeBAnim");
    StartCoroutine(HandPointerForTestTubeB());
}

void ToolCollider::TestingTube3Contact(engine::Collider2D& /*tool*/) {
    PlayOnDropInjection(*gameManager, "InjectionWithButtonAttachTestTubeAAnim");
    StartCoroutine(HandPointerForTestTubeA());
}

engine::Routine ToolCollider::HandPointerForTestTubeO() {
    co_await engine::WaitForSeconds(1.0);
    Hint(*gameManager, 3)->SetActive(true);
}

engine::Routine ToolCollider::HandPointerForTestTubeB() {
    co_await engine::WaitForSeconds(1.0);
    Hint(*gameManager, 5)->SetActive(true);
}

engine::Routine ToolCollider::HandPointerForTestTubeA() {
    co_await engine::WaitForSeconds(1.0);
    Hint(*gameManager, 7)->SetActive(true);
}
