#pragma once

#include "platform/engine/AudioSource.h"
#include "platform/engine/Behaviour.h"

// The persistent sound-effect player. It owns exactly one audio source, so a new sound cuts off
// the one before it: sounds never overlap (ToolCompleteSound relies on this, asking the source
// whether it is still playing).
class SoundManager : public engine::Behaviour {
public:
    static SoundManager* instance;

    engine::AudioClipRef playButton;
    engine::AudioClipRef ButtonSound;
    engine::AudioClipRef smallbuttonSound;
    engine::AudioClipRef swipePlayerSound;
    engine::AudioClipRef selectCharacter;
    engine::AudioClipRef bpMachineSound;
    engine::AudioClipRef bpMachineWarning;
    engine::AudioClipRef thermometerAttachSound;
    engine::AudioClipRef thermometerTemperatureRisingSound;
    engine::AudioClipRef sthethoscopeSound;
    engine::AudioClipRef heartBeatMoniterSound;
    engine::AudioClipRef toolCompleteSound;
    engine::AudioClipRef oxygenMaskSound;
    engine::AudioClipRef medicineSound;
    engine::AudioClipRef handTightAttachSound;
    engine::AudioClipRef handTightAttachTightSound;
    engine::AudioClipRef wipeSound;
    engine::AudioClipRef dripBottleAttachSound;
    engine::AudioClipRef bloodExtractionSound;
    engine::AudioClipRef bloodTubeInABagSound;
    engine::AudioClipRef bloodDropOnMicroscopePlateSound;
    engine::AudioClipRef plateOnMicroScopeSound;
    engine::AudioClipRef microScopeNavigationSound;  // declared; no operation plays it
    engine::AudioClipRef lazerSound;
    engine::AudioClipRef liquidDropOnBactariaSound;
    engine::AudioClipRef bandageSound;
    engine::AudioClipRef injectionFillSound;
    engine::AudioClipRef goodJobSound;
    engine::AudioClipRef chooseYourPatientSound;
    engine::AudioClipRef patientDetailSound;
    engine::AudioClipRef childGiggleSound;
    engine::AudioClipRef stopWatchSound;

    SoundManager();

    void PlaySoundClip();
    void ButtonSoundClip();
    void SmallButtonSoundClip();
    void SwipePlayerSoundClip();
    void SelectCharacter();
    void BPMachinePress();
    void BPMachineWarning();
    void ThermometerAttach();
    void ThermometerTemperatureRising();
    void Sthethoscope();
    void HeartBeatMoniter();
    void ToolComplete();
    void OxygenMask();
    void Medicine();
    void HandTightAttach();
    void HandTightTightAttach();
    void Wipe();
    void DripBottleAttach();
    void BloodExtraction();
    void BloodTubeInABag();
    void BloodDropOnMicroscopePlate();
    void PlateOnMicroScope();
    void Lazer();
    void LiquidDropOnBactaria();
    void Bandage();
    void InjectionFill();
    void GoodJob();
    void ChooseYourPatient();
    void PatientDetail();
    void ChildGiggle();
    void StopWatch();
    // Sets the clip to the stop-watch sound and stops the source; plays nothing.
    void ThermometerTemperatureRisingStop();
    // Muting does not stop playback: a sound started while muted runs silently.
    void PauseSound();
    void ResumeSound();

    // The one audio source on this node.
    engine::AudioSource* source() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void PlayClip(const char* operation, const engine::AudioClipRef& clip, bool loopOff);
};
