#pragma once

#include "platform/engine/AudioSource.h"
#include "platform/engine/Behaviour.h"

// The sound effects, one row each: (operation, clip field, looping switched off first). Every row
// is an operation of SoundManager that plays its clip on the one source from the beginning, and is
// exposed under the operation's name for scene-asset bindings and clip events.
#define PC_SOUND_EFFECTS(EFFECT)                                                   \
    EFFECT(PlaySoundClip, playButton, false)                                       \
    EFFECT(ButtonSoundClip, ButtonSound, false)                                    \
    EFFECT(SmallButtonSoundClip, smallbuttonSound, false)                          \
    EFFECT(SwipePlayerSoundClip, swipePlayerSound, false)                          \
    EFFECT(SelectCharacter, selectCharacter, false)                                \
    EFFECT(BPMachinePress, bpMachineSound, false)                                  \
    EFFECT(BPMachineWarning, bpMachineWarning, false)                              \
    EFFECT(ThermometerAttach, thermometerAttachSound, false)                       \
    EFFECT(ThermometerTemperatureRising, thermometerTemperatureRisingSound, false) \
    EFFECT(Sthethoscope, sthethoscopeSound, false)                                 \
    EFFECT(HeartBeatMoniter, heartBeatMoniterSound, false)                         \
    EFFECT(ToolComplete, toolCompleteSound, true)                                  \
    EFFECT(OxygenMask, oxygenMaskSound, false)                                     \
    EFFECT(Medicine, medicineSound, false)                                         \
    EFFECT(HandTightAttach, handTightAttachSound, false)                           \
    EFFECT(HandTightTightAttach, handTightAttachTightSound, false)                 \
    EFFECT(Wipe, wipeSound, false)                                                 \
    EFFECT(DripBottleAttach, dripBottleAttachSound, false)                         \
    EFFECT(BloodExtraction, bloodExtractionSound, false)                           \
    EFFECT(BloodTubeInABag, bloodTubeInABagSound, false)                           \
    EFFECT(BloodDropOnMicroscopePlate, bloodDropOnMicroscopePlateSound, false)     \
    EFFECT(PlateOnMicroScope, plateOnMicroScopeSound, false)                       \
    EFFECT(Lazer, lazerSound, true)                                                \
    EFFECT(LiquidDropOnBactaria, liquidDropOnBactariaSound, true)                  \
    EFFECT(Bandage, bandageSound, false)                                           \
    EFFECT(InjectionFill, injectionFillSound, false)                               \
    EFFECT(GoodJob, goodJobSound, false)                                           \
    EFFECT(ChooseYourPatient, chooseYourPatientSound, false)                       \
    EFFECT(PatientDetail, patientDetailSound, false)                               \
    EFFECT(ChildGiggle, childGiggleSound, false)                                   \
    EFFECT(StopWatch, stopWatchSound, false)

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

#define PC_SOUND_EFFECT_OPERATION(operation, clip, loopOff) \
    void operation() { PlayClip(#operation, clip, loopOff); }
    PC_SOUND_EFFECTS(PC_SOUND_EFFECT_OPERATION)
#undef PC_SOUND_EFFECT_OPERATION

    // Sets the clip to the stop-watch sound and stops the source; plays nothing.
    void ThermometerTemperatureRisingStop();
    // Muting does not stop playback: a sound started while muted runs silently.
    void PauseSound();
    // The parent's effects volume, 0 to 1.
    void SetLevel(float level);
    void ResumeSound();

    // The one audio source on this node.
    engine::AudioSource* source() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void PlayClip(const char* operation, const engine::AudioClipRef& clip, bool loopOff);
};
