/*
 * Handles both taps of the tourniquet through one entry point: HandTightMoreTight tightens while
 * tightDone is false and afterwards passes the tap on to HandTightLoose. Each half changes the
 * game state at once and leaves its delayed part to a routine: the squeeze hint after tightening,
 * the removal of the tourniquet after loosening. Patient 1 gets the tightening and loosening clips
 * but neither the hints nor the removal.
 */
#include "game/tools/stage3/HandTight.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {
using engine::Child;
using engine::RequireComponent;
namespace use3 = treatment::stage3::toolUse;
namespace hints3 = treatment::stage3::handPointers;

constexpr int kPatientWithoutStage3 = 1;
constexpr double kSqueezeHintDelaySeconds = 1.0;
constexpr double kDeAttachDelaySeconds = 0.9;
}  // namespace

HandTight::HandTight() {
    // The handlers are registered under these strings, so renaming a method must leave its string
    // alone.
    Expose("HandTightMoreTight", [this] { HandTightMoreTight(); });
    Expose("HandTightLoose", [this] { HandTightLoose(); });
}

void HandTight::Start() {
    engine::RequireObjects(*this, gameManager, soundManager);
    characterNumber = StoredPatient(engine());
}

void HandTight::HandTightMoreTight() {
    // tightDone is not reset in this class, so each tap after the first one loosens.
    if (tightDone) {
        HandTightLoose();
        return;
    }
    RequireComponent<engine::Image>(*Child(node(), treatment::stage3::handTight::overlay))
        .SetAlpha(0.0f);
    RequireComponent<engine::ClipPlayer>(*node()).Play("HandTightMoreTightAnim");
    tightDone = true;
    soundManager->HandTightTightAttach();
    // Off until the drip is removed, so the tourniquet cannot be loosened with the drip in.
    RequireComponent<engine::Button>(*node()).SetClickable(false);
    // The check comes after tightDone is set and the button is switched off, so those two steps
    // apply to patient 1 as well.
    if (characterNumber == kPatientWithoutStage3) return;
    GameManager& gm = *gameManager;
    Child(gm.scene3CharactersHand[0], treatment::arm::squeezeControl)->SetActive(true);
    Child(gm.scene3CharactersToolUseHandPointers, hints3::tapTheTourniquet)->SetActive(false);
    Child(gm.scene3CharactersToolUseHandPointers, hints3::handTightHints)->SetActive(false);
    StartCoroutine(HandSqueezHandPointer());
}

void HandTight::HandTightLoose() {
    GameManager& gm = *gameManager;
    RequireComponent<engine::ClipPlayer>(*node()).Play("HandTightLooseAnim");
    soundManager->HandTightTightAttach();
    // The routine only delays the visible removal by 0.9 s; the used flag, the pop-up and the
    // stage flag below take effect without waiting for it.
    StartCoroutine(HandTightIdleDeAttach());
    gm.handTightUsed = true;
    gm.PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gm.popUpPatientDetail->SetText(gm.engine().words().Tr(
        "stage pop-up: what the doctor found, or what to do next (the reader may be 5)",
        "Check patient blood."));
    gm.scene3AllTasksComplete = true;
}

engine::Routine HandTight::HandSqueezHandPointer() {
    co_await engine::WaitForSeconds(kSqueezeHintDelaySeconds);
    Child(gameManager->scene3CharactersToolUseHandPointers, hints3::squeezeHint)->SetActive(true);
}

engine::Routine HandTight::HandTightIdleDeAttach() {
    co_await engine::WaitForSeconds(kDeAttachDelaySeconds);
    // For patient 1 the routine stops here, so this node stays active after loosening.
    if (characterNumber == kPatientWithoutStage3) co_return;
    GameManager& gm = *gameManager;
    engine::Node* toolUse = gm.scene3CharactersToolsUse[0];
    soundManager->HandTightAttach();
    gm.handTightIdleAnimation->Play("Character1HandTightDeAttachAnim");
    Child(toolUse, use3::handTightFastened)->SetActive(false);
    Child(toolUse, use3::handTightHighlight)->SetActive(false);
    RequireComponent<engine::ClipPlayer>(*Child(toolUse, use3::veins)).Play("HideViensAnim");
    // This node goes off here; the routine ends with this step.
    node()->SetActive(false);
    Child(gm.scene3CharactersToolUseHandPointers, hints3::tapTheTourniquet)->SetActive(false);
}
