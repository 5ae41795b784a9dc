// Steps and routines of the stage-1 contact branches of ToolCollider.
#include <string>

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolCollider.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"

namespace {
using engine::Child;
namespace group = treatment::handPointerGroup;
namespace hints1 = treatment::stage1::handPointers;
namespace use1 = treatment::stage1::toolUse;

constexpr double kBpMachineAttachSeconds = 0.5;
constexpr double kThermometerAttachSeconds = 0.45;
constexpr double kSthethoscopeAttachSeconds = 0.45;

// Both hints of a hand-pointer group go once its tool is on the patient.
void HideHints(engine::Node* hints) {
    // Only the two hints go off, not the group itself: the blood-pressure group holds a third
    // child, pressThePump, which BpMachine::Start switches on and which needs its parent active to
    // be seen.
    Child(hints, group::atTray)->SetActive(false);
    Child(hints, group::toTarget)->SetActive(false);
}
}  // namespace

// The three contacts share one pattern: the highlight goes off and the attach clips start at once,
// while the tool on the patient appears only after a short delay, through its Enabling routine.
void ToolCollider::BPMachineContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    Child(gm.characterToolUse[p], use1::bpMachineHighlight)->SetActive(false);
    StartCoroutine(EnablingBP_MachineImage());
    gm.bpMachineIdleAnimation->Play(GameManager::PatientClip(p, "BP-MachineAttachAnim"));
    gm.bpMachineUseAnimation->Play("BP-MachineAttachAnim");
    HideHints(Child(gm.scene1charactersToolhandPointers[p], hints1::bpMachineHints));
}

void ToolCollider::ThermometerContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    // Played at the contact itself, whereas the stethoscope's sound waits until that tool is
    // shown.
    soundManager->ThermometerAttach();
    Child(gm.characterToolUse[p], use1::thermometerHighlight)->SetActive(false);
    StartCoroutine(EnablingThemometerImage());
    gm.thermometerIdleAnimation->Play(GameManager::PatientClip(p, "ThermometerAttachAnim"));
    gm.thermometerUseAnimation->Play("ThermometerUseAnim");
    HideHints(Child(gm.scene1charactersToolhandPointers[p], hints1::thermometerHints));
}

void ToolCollider::SthethoscopeContact(engine::Collider2D& /*tool*/) {
    GameManager& gm = *gameManager;
    const int p = characterNumber;
    Child(gm.characterToolUse[p], use1::sthethoscopeHighlight)->SetActive(false);
    StartCoroutine(EnablingSthethoscopeImage());
    gm.sthethoscopeIdleAnimation->Play("SthethocopeAttachAnim");
    gm.sthethoscopeUseAnimation[p]->Play(GameManager::PatientClip(p, "SthethoscopeUseAnim"));
    gm.heartBeatMonitor->SetActive(true);
    engine::RequireComponent<engine::ClipPlayer>(*gm.heartBeatMonitor)
        .Play("HeartBeatMonitorComingAnim");
    // Only the toTarget hint is switched off here; the other two contacts clear both hints through
    // HideHints.
    Child(gm.scene1charactersToolhandPointers[p], {hints1::sthethoscopeHints, group::toTarget})
        ->SetActive(false);
}

engine::Routine ToolCollider::EnablingBP_MachineImage() {
    co_await engine::WaitForSeconds(kBpMachineAttachSeconds);
    // The pump is inside this node, so it cannot be pressed until the 0.5 s attach time has
    // passed.
    Child(gameManager->characterToolUse[characterNumber], use1::bpMachine)->SetActive(true);
}

engine::Routine ToolCollider::EnablingThemometerImage() {
    co_await engine::WaitForSeconds(kThermometerAttachSeconds);
    // Thermometer's timers start with its first Update after this, so on the first drop the column
    // rises about 0.45 + 1 = 1.45 s after the contact and the tool finishes at about 5.45 s.
    Child(gameManager->characterToolUse[characterNumber], use1::thermometer)->SetActive(true);
}

engine::Routine ToolCollider::EnablingSthethoscopeImage() {
    co_await engine::WaitForSeconds(kSthethoscopeAttachSeconds);
    // The stethoscope's own 5.5 s wait begins once it appears, so the heartbeat shows about 5.95 s
    // after the contact.
    Child(gameManager->characterToolUse[characterNumber], use1::sthethoscope)->SetActive(true);
    soundManager->Sthethoscope();
}
