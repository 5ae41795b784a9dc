// The stage-3 operations of GameManager: the drip-removal control and its hint routine.
#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"

namespace {
using engine::Child;
using engine::RequireComponent;
namespace use3 = treatment::stage3::toolUse;
namespace hints3 = treatment::stage3::handPointers;

// RemoveDripFromHand returns for this patient before it touches the scene.
constexpr int kPatientWithoutStage3 = 1;
constexpr double kTourniquetHintDelaySeconds = 1.0;
}  // namespace

void GameManager::RemoveDripFromHand() {
    if (characterNumber == kPatientWithoutStage3) return;
    engine::Node* toolUse = scene3CharactersToolsUse.at(0);
    // Only the picture vanishes here; the button is switched off a second later in
    // HandTightRemoveHandPonter.
    RequireComponent<engine::Image>(*Child(toolUse, use3::removeDrip)).SetAlpha(0.0f);
    engine::Node* drip = Child(toolUse, use3::drip);
    drip->SetActive(false);
    Child(drip, treatment::stage3::drip::dripPipe)->SetActive(false);
    dripIdleAnimation->Play("Character1DripDeAttachAnim");
    // With the drip out, the tourniquet can be tapped again to loosen it.
    engine::Node* tourniquet = Child(toolUse, use3::handTight);
    // HandTight switched this button off after tightening and left tightDone set, so the next tap
    // goes straight to HandTightLoose.
    RequireComponent<engine::Button>(*tourniquet).SetClickable(true);
    // Brings back the overlay that HandTightMoreTight made transparent.
    RequireComponent<engine::Image>(*Child(tourniquet, treatment::stage3::handTight::overlay))
        .SetColor({1.0f, 1.0f, 1.0f, 1.0f});
    StartCoroutine(HandTightRemoveHandPonter());
}

engine::Routine GameManager::HandTightRemoveHandPonter() {
    co_await engine::WaitForSeconds(kTourniquetHintDelaySeconds);
    RequireComponent<engine::Button>(*Child(scene3CharactersToolsUse.at(0), use3::removeDrip))
        .SetClickable(false);
    engine::Node* hints = scene3CharactersToolUseHandPointers;
    // HandTightMoreTight hid the whole group, so the parent has to come back on; its tray pointer
    // is then hidden, since the tourniquet is already on the hand.
    Child(hints, hints3::handTightHints)->SetActive(true);
    Child(hints, {hints3::handTightHints, treatment::handPointerGroup::atTray})->SetActive(false);
    // ToolCollider::DripRemoveHandPointer raised this pointer for the removal, which is now done.
    Child(hints, {hints3::dripHints, treatment::handPointerGroup::toTarget})->SetActive(false);
    Child(hints, hints3::tapTheTourniquet)->SetActive(true);
}
