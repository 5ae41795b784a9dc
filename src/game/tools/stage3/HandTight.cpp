#include "game/tools/stage3/HandTight.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

namespace {
constexpr int kPatientWithoutStage3 = 1;
constexpr double kSqueezeHintDelaySeconds = 1.0;
constexpr double kDeAttachDelaySeconds = 0.9;
}  // namespace

HandTight::HandTight() {
    Expose("HandTightMoreTight", [this] { HandTightMoreTight(); });
    Expose("HandTightLoose", [this] { HandTightLoose(); });
}

void HandTight::Start() {
    characterNumber = StoredSettings::PatientNumber(engine());
    gameManager = engine().FindObjectOfType<GameManager>();
    soundManager = engine().FindObjectOfType<SoundManager>();
}

void HandTight::HandTightMoreTight() {
    if (tightDone) {
        HandTightLoose();
        return;
    }
    node()->GetChild(0)->GetComponent<engine::Image>()->SetAlpha(0.0f);
    node()->GetComponent<engine::ClipPlayer>()->Play("HandTightMoreTightAnim");
    tightDone = true;
    soundManager->HandTightTightAttach();
    // Off until the drip is removed, so the tourniquet cannot be loosened with the drip in.
    node()->GetComponent<engine::Button>()->SetClickable(false);
    if (characterNumber == kPatientWithoutStage3) return;
    GameManager& gm = *gameManager;
    gm.scene3CharactersHand[0]->GetChild(6)->SetActive(true);
    engine::Node* tourniquetHints = gm.scene3CharactersToolUseHandPointers->GetChild(0);
    tourniquetHints->GetChild(2)->SetActive(false);
    tourniquetHints->SetActive(false);
    StartCoroutine(HandSqueezHandPointer());
}

void HandTight::HandTightLoose() {
    GameManager& gm = *gameManager;
    node()->GetComponent<engine::ClipPlayer>()->Play("HandTightLooseAnim");
    soundManager->HandTightTightAttach();
    StartCoroutine(HandTightIdleDeAttach());
    gm.handTightUsed = true;
    gm.PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gm.popUpPatientDetail->SetText("Check patient blood.");
    gm.scene3AllTasksComplete = true;
}

engine::Routine HandTight::HandSqueezHandPointer() {
    co_await engine::WaitForSeconds(kSqueezeHintDelaySeconds);
    gameManager->scene3CharactersToolUseHandPointers->GetChild(1)->SetActive(true);
}

engine::Routine HandTight::HandTightIdleDeAttach() {
    co_await engine::WaitForSeconds(kDeAttachDelaySeconds);
    if (characterNumber == kPatientWithoutStage3) co_return;
    GameManager& gm = *gameManager;
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    soundManager->HandTightAttach();
    gm.handTightIdleAnimation->Play("Character1HandTightDeAttachAnim");
    toolUse->GetChild(1)->SetActive(false);
    toolUse->GetChild(2)->SetActive(false);
    toolUse->GetChild(5)->GetComponent<engine::ClipPlayer>()->Play("HideViensAnim");
    // This node goes off here; the routine ends with this step.
    node()->SetActive(false);
    gm.scene3CharactersToolUseHandPointers->GetChild(0)->GetChild(2)->SetActive(false);
}
