// Steps and routines of the stage-3 contact branches of ToolCollider. The branch table keeps
// them from running for patient 1, who never plays stage 3.
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

namespace {
constexpr double kAttachSeconds = 1.0;
constexpr double kHintDelaySeconds = 1.0;
constexpr double kBagLeavesSeconds = 2.25;
constexpr double kDripRemovalSeconds = 2.5;
constexpr float kWipeFillPerRub = 0.05f;
constexpr float kWipeAlphaPerRub = 0.02f;
}  // namespace

void ToolCollider::HandTightContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    toolUse->GetChild(0)->SetActive(false);
    StartCoroutine(EnablingHandTightImage());
    gm.handTightIdleAnimation->Play("Character1HandTightAttachAnim");
    gm.handTightUseAnimation->Play("HandTightUseAnim");
    gm.scene3CharactersToolUseHandPointers->GetChild(0)->GetChild(1)->SetActive(false);
    StartCoroutine(HandTightCollideHandPointer());
}

// Every fresh entry of the wipe counts once, so the player rubs it back and forth: in single
// precision the 20th entry brings the fill to exactly 1 (clamped), with the overlay at alpha 0.4.
void ToolCollider::WipeContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    toolUse->GetChild(4)->SetActive(false);
    gm.scene3CharactersToolUseHandPointers->GetChild(3)->GetChild(1)->SetActive(false);
    soundManager->Wipe();
    auto* cleaned = toolUse->GetChild(3)->GetChild(0)->GetComponent<engine::Image>();
    cleaned->SetFillAmount(cleaned->fillAmount() + kWipeFillPerRub);
    alphaColor += kWipeAlphaPerRub;
    toolUse->GetChild(6)->GetComponent<engine::Image>()->SetColor({1.0f, 1.0f, 1.0f, alphaColor});
    if (cleaned->fillAmount() != 1.0f) return;
    soundManager->ToolComplete();
    gm.wipeIdleAnimation->Play("WipeUsed1Anim");
    gm.wipeUsed = true;
    gm.dripUsed = false;
    StartCoroutine(DripHandPointer());
}

void ToolCollider::DripContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    gm.dripIdleAnimation->Play("Character1DripAttachAnim");
    gm.scene3CharactersToolsUse[0]->GetChild(8)->SetActive(false);
    StartCoroutine(EnablingDripImage());
    gm.dripUseAnimation->Play("DripUseAnim");
    gm.scene3CharactersToolUseHandPointers->GetChild(4)->GetChild(1)->SetActive(false);
    StartCoroutine(DripBottleHandPointer());
}

void ToolCollider::DripBottleContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    gm.dripBottleIdleAnimation->Play("Character1DripBottleAttachAnim");
    gm.scene3CharactersToolsUse[0]->GetChild(11)->SetActive(false);
    StartCoroutine(EnablingDripBottleImage());
    gm.dripBottleUseAnimation->Play("DripBottleUseAnim");
    gm.scene3CharactersToolUseHandPointers->GetChild(5)->GetChild(1)->SetActive(false);
}

void ToolCollider::DripBottleFilledContact(engine::Collider2D& /*tool*/) {
    gameManager->bloodBottleFilled->GetComponent<engine::ClipPlayer>()->Play();
    StartCoroutine(TakingAwayDripBottelFilledInPlasticBag());
    StartCoroutine(DripRemoveHandPointer());
}

engine::Routine ToolCollider::EnablingHandTightImage() {
    co_await engine::WaitForSeconds(kAttachSeconds);
    engine::Node* toolUse = gameManager->scene3CharactersToolsUse[0];
    toolUse->GetChild(0)->SetActive(true);
    toolUse->GetChild(1)->SetActive(true);
    soundManager->HandTightAttach();
}

engine::Routine ToolCollider::HandTightCollideHandPointer() {
    co_await engine::WaitForSeconds(kHintDelaySeconds);
    gameManager->scene3CharactersToolUseHandPointers->GetChild(0)->GetChild(2)->SetActive(true);
}

engine::Routine ToolCollider::DripHandPointer() {
    co_await engine::WaitForSeconds(kHintDelaySeconds);
    gameManager->scene3CharactersToolUseHandPointers->GetChild(4)->SetActive(true);
}

engine::Routine ToolCollider::EnablingDripImage() {
    co_await engine::WaitForSeconds(kAttachSeconds);
    gameManager->scene3CharactersToolsUse[0]->GetChild(7)->SetActive(true);
}

engine::Routine ToolCollider::DripBottleHandPointer() {
    co_await engine::WaitForSeconds(kHintDelaySeconds);
    gameManager->scene3CharactersToolUseHandPointers->GetChild(5)->SetActive(true);
}

engine::Routine ToolCollider::EnablingDripBottleImage() {
    co_await engine::WaitForSeconds(kAttachSeconds);
    gameManager->scene3CharactersToolsUse[0]->GetChild(10)->SetActive(true);
    soundManager->DripBottleAttach();
}

engine::Routine ToolCollider::TakingAwayDripBottelFilledInPlasticBag() {
    co_await engine::WaitForSeconds(kBagLeavesSeconds);
    GameManager& gm = *gameManager;
    soundManager->BloodTubeInABag();
    gm.bloodBottleFilled->GetComponent<engine::ClipPlayer>()->Play(
        "TakingAwayDripBottleInPlasticBagAnim");
    gm.plasticBag->GetComponent<engine::ClipPlayer>()->Play("PlasticBagGoneAnim");
}

engine::Routine ToolCollider::DripRemoveHandPointer() {
    co_await engine::WaitForSeconds(kDripRemovalSeconds);
    GameManager& gm = *gameManager;
    gm.scene3CharactersToolsUse[0]->GetChild(12)->SetActive(true);
    gm.scene3CharactersToolUseHandPointers->GetChild(4)->GetChild(1)->SetActive(true);
}
