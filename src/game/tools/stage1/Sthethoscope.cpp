#include "game/tools/stage1/Sthethoscope.h"

#include <string>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "game/StoredSettings.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace {
constexpr double kHeartBeatDelaySeconds = 5.5;
constexpr double kTurnOffDelaySeconds = 1.5;
constexpr float kMusicUnderHeartBeat = 0.02f;
constexpr float kMusicAfterHeartBeat = 0.1f;
}  // namespace

void Sthethoscope::Start() {
    characterNumber = StoredSettings::PatientNumber(engine());
    gameManager = engine().FindObjectOfType<GameManager>();
    soundManager = engine().FindObjectOfType<SoundManager>();
    musicManager = engine().FindObjectOfType<MusicManager>();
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
    gm.sthethoscopeUseAnimation[p]->Play("Character" + std::to_string(p + 1) +
                                         "SthethoscopeDisableAnim");
    gm.sthethoscopeIdleAnimation->Play("SthethocopeDeAttachAnim");
    gm.heartBeatMonitor->GetComponent<engine::ClipPlayer>()->Play("HeartBeatMonitorGoingAnim");
    gm.sthetoscopeUsed = true;
    gm.sthethoscopeParticleSystemStart = true;
    gm.scene1AllTasksComplete = true;
    gm.scene1->GetChild(1)->GetChild(3)->GetComponent<ToolDraging>()->SetEnabled(false);
    gm.PopUpIEnumeratorFunctionToCallFromSceneLastToolComplete();
    gm.popUpPatientDetail->SetText("Patient has high blood pressure and temperature.");
}
