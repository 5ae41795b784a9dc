// The stage-3 operations of GameManager: the drip-removal control and its hint routine.
#include "game/GameManager.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

namespace {
constexpr int kPatientWithoutStage3 = 1;
constexpr double kTourniquetHintDelaySeconds = 1.0;
}  // namespace

void GameManager::RemoveDripFromHand() {
    if (characterNumber == kPatientWithoutStage3) return;
    engine::Node* toolUse = scene3CharactersToolsUse.at(0);
    toolUse->GetChild(12)->GetComponent<engine::Image>()->SetAlpha(0.0f);
    engine::Node* drip = toolUse->GetChild(7);
    drip->SetActive(false);
    drip->GetChild(0)->SetActive(false);
    dripIdleAnimation->Play("Character1DripDeAttachAnim");
    // With the drip out, the tourniquet can be tapped again to loosen it.
    engine::Node* tourniquet = toolUse->GetChild(0);
    tourniquet->GetComponent<engine::Button>()->SetClickable(true);
    tourniquet->GetChild(0)->GetComponent<engine::Image>()->SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    StartCoroutine(HandTightRemoveHandPonter());
}

engine::Routine GameManager::HandTightRemoveHandPonter() {
    co_await engine::WaitForSeconds(kTourniquetHintDelaySeconds);
    scene3CharactersToolsUse.at(0)->GetChild(12)->GetComponent<engine::Button>()->SetClickable(
        false);
    engine::Node* tourniquetHints = scene3CharactersToolUseHandPointers->GetChild(0);
    tourniquetHints->SetActive(true);
    tourniquetHints->GetChild(0)->SetActive(false);
    scene3CharactersToolUseHandPointers->GetChild(4)->GetChild(1)->SetActive(false);
    tourniquetHints->GetChild(2)->SetActive(true);
}
