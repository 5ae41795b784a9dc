/*
 * Runs the stethoscope step as one timed chain that needs no player input. Start stores the
 * patient number and lowers the music; the first routine then waits, plays the monitor and starts
 * the second, which puts the tool away and marks the stage as finished. That last step comes about
 * 7 s after Start (5.5 + 1.5).
 */
#include "game/tools/stage1/Sthethoscope.h"

#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/ToolDraging.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"
#include "services/StoredPatient.h"

namespace {
using engine::Child;
using engine::RequireComponent;

constexpr double kHeartBeatDelaySeconds = 5.5;
constexpr double kTurnOffDelaySeconds = 1.5;
constexpr float kMusicUnderHeartBeat = 0.02f;
constexpr float kMusicAfterHeartBeat = 0.1f;
}  // namespace

void Sthethoscope::Start() {
    engine::RequireObjects(*this, gameManager, soundManager, musicManager);
    // Stored before the routines start, because TurningOffSthethoscope uses it as an index into
    // sthethoscopeUseAnimation, so it must be a valid position there.
    characterNumber = StoredPatient(engine());
    musicManager->MusicVolume = kMusicUnderHeartBeat;
    StartCoroutine(SthethoscopeTaskComplete());
}

engine::Routine Sthethoscope::SthethoscopeTaskComplete() {
    co_await engine::WaitForSeconds(kHeartBeatDelaySeconds);
    heartBeatMonitorAnimation->Play("HeartBeat-MoniterAnim");
    soundManager->HeartBeatMoniter();
    musicManager->MusicVolume = kMusicAfterHeartBeat;
    gameManager->ShowExpression(1, 0);
    StartCoroutine(TurningOffSthethoscope());
}

engine::Routine Sthethoscope::TurningOffSthethoscope() {
    co_await engine::WaitForSeconds(kTurnOffDelaySeconds);
    const int p = characterNumber;
    GameManager& gm = *gameManager;
    soundManager->ToolComplete();
    // The patient number picks both the player and the clip name, so the array order and the
    // patient numbering must agree.
    gm.sthethoscopeUseAnimation[p]->Play(GameManager::PatientClip(p, "SthethoscopeDisableAnim"));
    gm.sthethoscopeIdleAnimation->Play("SthethocopeDeAttachAnim");
    RequireComponent<engine::ClipPlayer>(*gm.heartBeatMonitor).Play("HeartBeatMonitorGoingAnim");
    gm.sthetoscopeUsed = true;
    gm.sthethoscopeParticleSystemStart = true;
    gm.scene1AllTasksComplete = true;
    // Dragging is switched off on the tray's stethoscope, so the finished tool cannot be dragged
    // onto the patient again.
    RequireComponent<ToolDraging>(
        *Child(gm.scene1, treatment::stage1::scene::sthethoscopeIdleAnimation))
        .SetEnabled(false);
    gm.PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gm.popUpPatientDetail->SetText(gm.engine().words().Tr(
        "stage pop-up: what the doctor found, or what to do next (the reader may be 5)",
        "Patient has high blood pressure and temperature."));
}
