// Steps and routines of the stage-1 contact branches of ToolCollider.
#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "platform/engine/Engine.h"

namespace {
constexpr double kBpMachineAttachSeconds = 0.5;
constexpr double kThermometerAttachSeconds = 0.45;
constexpr double kSthethoscopeAttachSeconds = 0.45;

std::string PatientClip(int p, const char* suffix) {
    return "Character" + std::to_string(p + 1) + suffix;
}
}  // namespace

void ToolCollider::BPMachineContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    gm.characterToolUse[p]->GetChild(1)->SetActive(false);
    StartCoroutine(EnablingBP_MachineImage());
    gm.bpMachineIdleAnimation->Play(PatientClip(p, "BP-MachineAttachAnim"));
    gm.bpMachineUseAnimation->Play("BP-MachineAttachAnim");
    engine::Node* hints = gm.scene1charactersToolhandPointers[p]->GetChild(0);
    hints->GetChild(0)->SetActive(false);
    hints->GetChild(1)->SetActive(false);
}

void ToolCollider::ThermometerContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    soundManager->ThermometerAttach();
    gm.characterToolUse[p]->GetChild(3)->SetActive(false);
    StartCoroutine(EnablingThemometerImage());
    gm.thermometerIdleAnimation->Play(PatientClip(p, "ThermometerAttachAnim"));
    gm.thermometerUseAnimation->Play("ThermometerUseAnim");
    engine::Node* hints = gm.scene1charactersToolhandPointers[p]->GetChild(1);
    hints->GetChild(0)->SetActive(false);
    hints->GetChild(1)->SetActive(false);
}

void ToolCollider::SthethoscopeContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    gm.characterToolUse[p]->GetChild(5)->SetActive(false);
    StartCoroutine(EnablingSthethoscopeImage());
    gm.sthethoscopeIdleAnimation->Play("SthethocopeAttachAnim");
    gm.sthethoscopeUseAnimation[p]->Play(PatientClip(p, "SthethoscopeUseAnim"));
    gm.heartBeatMonitor->SetActive(true);
    gm.heartBeatMonitor->GetComponent<engine::ClipPlayer>()->Play("HeartBeatMonitorComingAnim");
    gm.scene1charactersToolhandPointers[p]->GetChild(2)->GetChild(1)->SetActive(false);
}

engine::Routine ToolCollider::EnablingBP_MachineImage() {
    co_await engine::WaitForSeconds(kBpMachineAttachSeconds);
    gameManager->characterToolUse[characterNumber]->GetChild(0)->SetActive(true);
}

engine::Routine ToolCollider::EnablingThemometerImage() {
    co_await engine::WaitForSeconds(kThermometerAttachSeconds);
    gameManager->characterToolUse[characterNumber]->GetChild(2)->SetActive(true);
}

engine::Routine ToolCollider::EnablingSthethoscopeImage() {
    co_await engine::WaitForSeconds(kSthethoscopeAttachSeconds);
    gameManager->characterToolUse[characterNumber]->GetChild(4)->SetActive(true);
    soundManager->Sthethoscope();
}
