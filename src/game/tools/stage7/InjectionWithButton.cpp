#include "game/tools/stage7/InjectionWithButton.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "platform/engine/Button.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"

namespace {

// Per tube: O, B, A.
struct TubeDrop {
    bool GameManager::*resting;
    int pressHint;  // the press-the-button hint, hidden by the drop
    const char* dropClip;
};
constexpr TubeDrop kTubes[3] = {
    {&GameManager::injectionCollideWithTestTube1, 3, "DropInTestTubeO"},
    {&GameManager::injectionCollideWithTestTube2, 5, "DropInTestTubeB"},
    {&GameManager::injectionCollideWithTestTube3, 7, "DropInTestTubeA"},
};

constexpr const char* kResultText =
    "Patient blood group is A, and we have found some deadly bacterias in patient blood.";

template <typename T>
T& Require(engine::Node& node) {
    T* c = node.GetComponent<T>();
    if (!c) engine::Fatal("scene asset: " + node.Path() + " lacks a component the drop injection needs");
    return *c;
}

// A tube's trigger area: a collider on the tube itself or on one of its children.
engine::Collider2D& TriggerAreaOf(engine::Node& tube) {
    auto* c = tube.GetComponentInChildren<engine::Collider2D>();
    if (!c) engine::Fatal("scene asset: test tube " + tube.Path() + " has no trigger area");
    return *c;
}

}  // namespace

InjectionWithButton::InjectionWithButton() { Expose("InjectionDrop", [this] { InjectionDrop(); }); }

void InjectionWithButton::Start() {
    gameManager = engine().FindObjectOfType<GameManager>();
    soundManager = engine().FindObjectOfType<SoundManager>();
    if (!gameManager) engine::Fatal("scene asset: no GameManager for the drop injection at " + node()->Path());
}

void InjectionWithButton::InjectionDrop() {
    for (int tube = 0; tube < 3; ++tube) {
        if (gameManager->*kTubes[tube].resting) {
            DropInto(tube);
            return;
        }
    }
}

void InjectionWithButton::DropInto(int tube) {
    const TubeDrop& drop = kTubes[tube];
    engine::Node* button = gameManager->injectionWithButton->GetChild(0);
    if (tube == 2) Require<engine::Button>(*button).SetClickable(false);
    gameManager->scene7HandPointers->GetChild(0)->GetChild(drop.pressHint)->SetActive(false);
    Require<engine::ClipPlayer>(*button).Play(drop.dropClip);
    if (soundManager) soundManager->BloodDropOnMicroscopePlate();
    engine::Node* testTube = gameManager->testingTube.at(tube);
    testTube->GetChild(0)->SetActive(true);
    testTube->GetChild(2)->SetActive(true);
    gameManager->*drop.resting = false;
    TriggerAreaOf(*testTube).SetEnabled(false);
    if (tube < 2) TriggerAreaOf(*gameManager->testingTube.at(tube + 1)).SetEnabled(true);
    switch (tube) {
        case 0: StartCoroutine(InjectionBackToTableFromTestTubeO()); break;
        case 1: StartCoroutine(InjectionBackToTableFromTestTubeB()); break;
        default: StartCoroutine(InjectionBackToTableFromTestTubeA()); break;
    }
}

engine::Routine InjectionWithButton::InjectionBackToTableFromTestTubeO() {
    co_await engine::WaitForSeconds(2.0);
    PlayOnInjection("InjectionWithButtonDeAttachTestTubeOAnim");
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
    StartCoroutine(TimerEnable());
}

engine::Routine InjectionWithButton::HandPointerForTestTubeB() {
    co_await engine::WaitForSeconds(1.0);
    ShowHint(4);
    SetDragging(true);
}

engine::Routine InjectionWithButton::HandPointerForTestTubeA() {
    co_await engine::WaitForSeconds(1.0);
    ShowHint(6);
    SetDragging(true);
}

engine::Routine InjectionWithButton::TimerEnable() {
    co_await engine::WaitForSeconds(1.0);
    gameManager->scene7ToolUse->GetChild(2)->SetActive(true);
    // Only O and B show a result: the blood group is always A.
    Require<engine::ClipPlayer>(*gameManager->testingTube.at(0)).Play();
    Require<engine::ClipPlayer>(*gameManager->testingTube.at(1)).Play();
    gameManager->scene7AllTasksComplete = true;
    StartCoroutine(TimerSound());
    StartCoroutine(SceneEnd());
}

engine::Routine InjectionWithButton::TimerSound() {
    co_await engine::WaitForSeconds(2.0);
    if (soundManager) soundManager->StopWatch();
}

engine::Routine InjectionWithButton::SceneEnd() {
    co_await engine::WaitForSeconds(6.0);
    if (soundManager) soundManager->ThermometerTemperatureRisingStop();
    gameManager->PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gameManager->popUpPatientDetail->SetText(kResultText);
}

void InjectionWithButton::PlayOnInjection(const char* clip) {
    Require<engine::ClipPlayer>(*gameManager->injectionWithButton).Play(clip);
}

void InjectionWithButton::ShowHint(int k) { gameManager->scene7HandPointers->GetChild(0)->GetChild(k)->SetActive(true); }

void InjectionWithButton::SetDragging(bool on) {
    Require<ToolDraging>(*gameManager->injectionWithButton).SetEnabled(on);
}
