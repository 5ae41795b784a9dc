/*
 * Counts the pump presses on the blood-pressure machine and then hands stage 1 over to the
 * thermometer. Pump and PressingTooMuchPump share PumpPressed, the number of the coming press, and
 * pumpPressedTooMuch, which stops the counting during a penalty. An accepted press locks the
 * button and raises an overlay until BackToNormalPump clears both. A click on the overlay before
 * the count is full starts the penalty that CanBePressedAgain ends, while the third counted press
 * starts BpMachineTaskComplete.
 */
#include "game/tools/stage1/BpMachine.h"

#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {
using engine::Child;
using engine::RequireComponent;
namespace hints1 = treatment::stage1::handPointers;
namespace use1 = treatment::stage1::toolUse;

constexpr std::int32_t kCountedPresses = 3;
constexpr double kPumpLockSeconds = 0.3;
constexpr double kPenaltySeconds = 2.5;
constexpr double kCompleteDelaySeconds = 1.0;
}  // namespace

BpMachine::BpMachine() {
    Expose("Pump", [this] { Pump(); });
    Expose("PressingTooMuchPump", [this] { PressingTooMuchPump(); });
}

void BpMachine::Start() {
    engine::RequireObjects(*this, gameManager, soundManager);
    characterNumber = StoredPatient(engine());
    const int p = characterNumber;
    Child(gameManager->scene1charactersToolhandPointers[p], hints1::pressThePump)->SetActive(true);
    // The lip only: the eyebrows stay as the contact left them.
    RequireComponent<engine::Image>(*gameManager->charactersLip[p])
        .SetSprite(gameManager->LipSpritesOf(p)[0]);
}

void BpMachine::Pump() {
    if (!pumpPressedTooMuch) {
        // PumpPressed starts at 1, so the third press finds 3 here and starts the completion. This
        // test must stay above the clamp below: an extra press arrives with 4, passes this test by
        // and only then becomes 3. With the clamp first, that press would start a second
        // completion.
        if (PumpPressed == kCountedPresses) {
            StartCoroutine(BpMachineTaskComplete());
            Child(gameManager->scene1charactersToolhandPointers[characterNumber],
                  hints1::bpMachineHints)
                ->SetActive(false);
        }
        SetPumpImage(1);
        // A press in the second before completion replays the last needle clip.
        if (PumpPressed > kCountedPresses) PumpPressed = kCountedPresses;
        NeddleAnimation->Play("NeddleAnim" + std::to_string(PumpPressed));
        soundManager->BPMachinePress();
        ++PumpPressed;
        SetPumpInteractable(false);
        pressingTooMuchPumpObject->SetActive(true);
        gameManager->ShowExpression(1, 2);
    }
    // Also reached by a press ignored during a penalty, where it just puts the pump back in its
    // resting state.
    StartCoroutine(BackToNormalPump());
}

void BpMachine::PressingTooMuchPump() {
    // The third counted press leaves the counter at 4, so a hasty click after it cannot undo a
    // completion that is already on its way.
    if (PumpPressed > kCountedPresses) return;
    soundManager->BPMachineWarning();
    gameManager->ShowExpression(1, 1);
    // The counter is already one past the last press: after two presses it holds 3, so
    // NeddleBackAnim2 plays before the count restarts at 1.
    NeddleAnimation->Play("NeddleBackAnim" + std::to_string(PumpPressed - 1));
    PumpPressed = 1;
    gameManager->slowDown->SetActive(true);
    RequireComponent<engine::ClipPlayer>(*gameManager->slowDown).Play();
    pumpPressedTooMuch = true;
    StartCoroutine(CanBePressedAgain());
}

engine::Routine BpMachine::BackToNormalPump() {
    co_await engine::WaitForSeconds(kPumpLockSeconds);
    SetPumpImage(0);
    SetPumpInteractable(true);
    pressingTooMuchPumpObject->SetActive(false);
}

// Add no wait after the machine's node goes off: the flags and hints for the thermometer must be
// set in that same step.
engine::Routine BpMachine::BpMachineTaskComplete() {
    co_await engine::WaitForSeconds(kCompleteDelaySeconds);
    const int p = characterNumber;
    GameManager& gm = *gameManager;
    gm.bpMachineIdleAnimation->Play(GameManager::PatientClip(p, "BP-MachineDeAttachAnim"));
    // The pump is inside the machine: this routine's own node goes off here and the routine
    // ends with this step.
    Child(gm.characterToolUse[p], use1::bpMachine)->SetActive(false);
    Child(gm.characterToolUse[p], use1::bpMachineHighlight)->SetActive(false);
    gm.bpMachineUsed = true;
    gm.thermometerUsed = false;
    gm.bpMachineParticleSystemStart = true;
    Child(gm.scene1charactersToolhandPointers[p], hints1::thermometerHints)->SetActive(true);
    gm.ShowExpression(1, 0);
    soundManager->ToolComplete();
}

engine::Routine BpMachine::CanBePressedAgain() {
    co_await engine::WaitForSeconds(kPenaltySeconds);
    pumpPressedTooMuch = false;
    gameManager->slowDown->SetActive(false);
}

void BpMachine::SetPumpImage(int index) {
    RequireComponent<engine::Image>(*node()).SetSprite(pumpImages[index]);
}

void BpMachine::SetPumpInteractable(bool on) {
    RequireComponent<engine::Button>(*node()).SetClickable(on);
}
