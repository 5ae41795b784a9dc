/*
 * Turns a press of the drop button into one drop for the tube whose resting flag is set. The table
 * gives each tube its flag, hint and clip, so one function can do the drop for all three, clear
 * the flag and pass the trigger area on. A chain of timed routines follows: after the first two
 * tubes it ends by allowing dragging again, and after the third it starts the timer, the result
 * clips and the closing pop-up. A press while no flag is set does nothing.
 */
#include "game/tools/stage7/InjectionWithButton.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "platform/engine/Text.h"

namespace {

using engine::Child;
using engine::RequireComponent;
namespace hints7 = treatment::stage7::handPointers;

// Per tube: O, B, A.
struct TubeDrop {
    // A pointer to the member lets the same code both read and clear the right flag in
    // GameManager.
    bool GameManager::*resting;
    engine::ChildPath pressHint;  // the press-the-button hint, hidden by the drop
    const char* dropClip;
};
// The order is shared with GameManager's testingTube and with the switch in DropInto: index 0 is
// O, 1 is B and 2 is A. Changing it in one place means changing it in all of them.
constexpr TubeDrop kTubes[3] = {
    {&GameManager::injectionCollideWithTestTube1, hints7::pressOverTubeO, "DropInTestTubeO"},
    {&GameManager::injectionCollideWithTestTube2, hints7::pressOverTubeB, "DropInTestTubeB"},
    {&GameManager::injectionCollideWithTestTube3, hints7::pressOverTubeA, "DropInTestTubeA"},
};

constexpr auto kResultText = engine::Said(
    "stage pop-up: what the doctor found, or what to do next (the reader may be 5)",
    "Patient blood group is A, and we have found some deadly bacterias in patient blood.");

// A tube's trigger area: a collider on the tube itself or on one of its children.
engine::Collider2D& TriggerAreaOf(engine::Node& tube) {
    // DropInto uses this to turn on the next tube's area, so the search has to find a collider
    // that is switched off as well.
    auto* c = tube.GetComponentInChildren<engine::Collider2D>();
    if (!c) engine::Fatal("scene asset: test tube " + tube.Path() + " has no trigger area");
    return *c;
}

}  // namespace

InjectionWithButton::InjectionWithButton() {
    Expose("InjectionDrop", [this] { InjectionDrop(); });
}

void InjectionWithButton::Start() { engine::RequireObjects(*this, gameManager, soundManager); }

void InjectionWithButton::InjectionDrop() {
    // The tubes are checked in the order O, B, A and the first match ends the loop, so one press
    // gives at most one drop.
    for (int tube = 0; tube < 3; ++tube) {
        if (gameManager->*kTubes[tube].resting) {
            DropInto(tube);
            return;
        }
    }
}

void InjectionWithButton::DropInto(int tube) {
    const TubeDrop& drop = kTubes[tube];
    engine::Node* button =
        Child(gameManager->injectionWithButton, treatment::stage7::injectionWithButton::dropButton);
    // A is the last tube, so the button is locked from this drop on.
    if (tube == 2) RequireComponent<engine::Button>(*button).SetClickable(false);
    Child(gameManager->scene7HandPointers, drop.pressHint)->SetActive(false);
    RequireComponent<engine::ClipPlayer>(*button).Play(drop.dropClip);
    soundManager->BloodDropOnMicroscopePlate();
    engine::Node* testTube = gameManager->testingTube.at(tube);
    Child(testTube, treatment::stage7::testingTube::drop)->SetActive(true);
    Child(testTube, treatment::stage7::testingTube::reagent)->SetActive(true);
    // With the flag cleared, a second press over the same tube finds nothing to do until the flag
    // is set again.
    gameManager->*drop.resting = false;
    TriggerAreaOf(*testTube).SetEnabled(false);
    // After O (0) the area of B (1) goes on, and after B that of A (2). The test keeps the last
    // tube from asking for an entry 3 that the sequence does not have.
    if (tube < 2) TriggerAreaOf(*gameManager->testingTube.at(tube + 1)).SetEnabled(true);
    switch (tube) {
        case 0:
            StartCoroutine(InjectionBackToTableFromTestTubeO());
            break;
        case 1:
            StartCoroutine(InjectionBackToTableFromTestTubeB());
            break;
        default:
            StartCoroutine(InjectionBackToTableFromTestTubeA());
            break;
    }
}

engine::Routine InjectionWithButton::InjectionBackToTableFromTestTubeO() {
    co_await engine::WaitForSeconds(2.0);
    PlayOnInjection("InjectionWithButtonDeAttachTestTubeOAnim");
    // The return clip gets one second before the next routine shows the hint and turns dragging
    // on, which makes 3 s from the drop.
    StartCoroutine(HandPointerForTestTubeB());
}

engine::Routine InjectionWithButton::InjectionBackToTableFromTestTubeB() {
    co_await engine::WaitForSeconds(2.0);
    PlayOnInjection("InjectionWithButtonDeAttachTestTubeBAnim");
    StartCoroutine(HandPointerForTestTubeA());
}

engine::Routine InjectionWithButton::InjectionBackToTableFromTestTubeA() {
    co_await engine::WaitForSeconds(2.0);
    PlayOnInjection("InjectionWithButtonDeAttachTestTubeAAnim");
    // This chain leads to the timer and does not turn dragging on again, as no tube is left to
    // visit.
    StartCoroutine(TimerEnable());
}

engine::Routine InjectionWithButton::HandPointerForTestTubeB() {
    co_await engine::WaitForSeconds(1.0);
    ShowHint(hints7::toTubeB);
    SetDragging(true);
}

engine::Routine InjectionWithButton::HandPointerForTestTubeA() {
    co_await engine::WaitForSeconds(1.0);
    ShowHint(hints7::toTubeA);
    SetDragging(true);
}

engine::Routine InjectionWithButton::TimerEnable() {
    co_await engine::WaitForSeconds(1.0);
    Child(gameManager->scene7ToolUse, treatment::stage7::toolUse::timer)->SetActive(true);
    // Only O and B show a result: the blood group is always A.
    RequireComponent<engine::ClipPlayer>(*gameManager->testingTube.at(0)).Play();
    RequireComponent<engine::ClipPlayer>(*gameManager->testingTube.at(1)).Play();
    // The stage counts as complete 3 s after the last drop, before the stopwatch sound and 6 s
    // before the pop-up.
    gameManager->scene7AllTasksComplete = true;
    // Both routines count from this moment: the stopwatch sound starts 2 s from now and the end of
    // the scene comes at 6 s.
    StartCoroutine(TimerSound());
    StartCoroutine(SceneEnd());
}

engine::Routine InjectionWithButton::TimerSound() {
    co_await engine::WaitForSeconds(2.0);
    soundManager->StopWatch();
}

engine::Routine InjectionWithButton::SceneEnd() {
    co_await engine::WaitForSeconds(6.0);
    // This stop call comes 4 s after TimerSound has called StopWatch().
    soundManager->ThermometerTemperatureRisingStop();
    gameManager->PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    // The result is a fixed text, so it does not depend on the patient or on how the drops were
    // made.
    gameManager->popUpPatientDetail->SetText(gameManager->engine().words().Tr(kResultText));
}

void InjectionWithButton::PlayOnInjection(const char* clip) {
    RequireComponent<engine::ClipPlayer>(*gameManager->injectionWithButton).Play(clip);
}

void InjectionWithButton::ShowHint(const engine::ChildPath& hint) {
    Child(gameManager->scene7HandPointers, hint)->SetActive(true);
}

// This acts on the whole injection node, the same one whose clips PlayOnInjection starts.
void InjectionWithButton::SetDragging(bool on) {
    RequireComponent<ToolDraging>(*gameManager->injectionWithButton).SetEnabled(on);
}
