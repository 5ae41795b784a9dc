#include "audio/SoundManager.h"

#include "platform/engine/Engine.h"

SoundManager* SoundManager::instance = nullptr;

SoundManager::SoundManager() {
    // Exposed by name so that scene assets can bind buttons and clip events to them.
    const std::pair<const char*, void (SoundManager::*)()> operations[] = {
        {"PlaySoundClip", &SoundManager::PlaySoundClip},
        {"ButtonSoundClip", &SoundManager::ButtonSoundClip},
        {"SmallButtonSoundClip", &SoundManager::SmallButtonSoundClip},
        {"SwipePlayerSoundClip", &SoundManager::SwipePlayerSoundClip},
        {"SelectCharacter", &SoundManager::SelectCharacter},
        {"BPMachinePress", &SoundManager::BPMachinePress},
        {"BPMachineWarning", &SoundManager::BPMachineWarning},
        {"ThermometerAttach", &SoundManager::ThermometerAttach},
        {"ThermometerTemperatureRising", &SoundManager::ThermometerTemperatureRising},
        {"Sthethoscope", &SoundManager::Sthethoscope},
        {"HeartBeatMoniter", &SoundManager::HeartBeatMoniter},
        {"ToolComplete", &SoundManager::ToolComplete},
        {"OxygenMask", &SoundManager::OxygenMask},
        {"Medicine", &SoundManager::Medicine},
        {"HandTightAttach", &SoundManager::HandTightAttach},
        {"HandTightTightAttach", &SoundManager::HandTightTightAttach},
        {"Wipe", &SoundManager::Wipe},
        {"DripBottleAttach", &SoundManager::DripBottleAttach},
        {"BloodExtraction", &SoundManager::BloodExtraction},
        {"BloodTubeInABag", &SoundManager::BloodTubeInABag},
        {"BloodDropOnMicroscopePlate", &SoundManager::BloodDropOnMicroscopePlate},
        {"PlateOnMicroScope", &SoundManager::PlateOnMicroScope},
        {"Lazer", &SoundManager::Lazer},
        {"LiquidDropOnBactaria", &SoundManager::LiquidDropOnBactaria},
        {"Bandage", &SoundManager::Bandage},
        {"InjectionFill", &SoundManager::InjectionFill},
        {"GoodJob", &SoundManager::GoodJob},
        {"ChooseYourPatient", &SoundManager::ChooseYourPatient},
        {"PatientDetail", &SoundManager::PatientDetail},
        {"ChildGiggle", &SoundManager::ChildGiggle},
        {"StopWatch", &SoundManager::StopWatch},
        {"ThermometerTemperatureRisingStop", &SoundManager::ThermometerTemperatureRisingStop},
        {"PauseSound", &SoundManager::PauseSound},
        {"ResumeSound", &SoundManager::ResumeSound},
    };
    for (const auto& [name, op] : operations) Expose(name, [this, op = op] { (this->*op)(); });
}

void SoundManager::Awake() {
    if (instance) {
        // A player survives from an earlier scene: this copy never plays or takes calls.
        engine().Destroy(node());
        return;
    }
    engine().MarkPersistent(node());
    instance = this;
}

void SoundManager::Start() { engine().MarkPersistent(node()); }

void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

engine::AudioSource* SoundManager::source() const { return node()->GetComponent<engine::AudioSource>(); }

void SoundManager::PlayClip(const char* operation, const engine::AudioClipRef& clip, bool loopOff) {
    engine().trace().Write("sound", {{"name", operation}});
    engine::AudioSource* s = source();
    if (!s) return;
    s->SetClip(clip);
    if (loopOff) s->SetLoop(false);
    s->Play();
}

void SoundManager::PlaySoundClip() { PlayClip("PlaySoundClip", playButton, false); }
void SoundManager::ButtonSoundClip() { PlayClip("ButtonSoundClip", ButtonSound, false); }
void SoundManager::SmallButtonSoundClip() { PlayClip("SmallButtonSoundClip", smallbuttonSound, false); }
void SoundManager::SwipePlayerSoundClip() { PlayClip("SwipePlayerSoundClip", swipePlayerSound, false); }
void SoundManager::SelectCharacter() { PlayClip("SelectCharacter", selectCharacter, false); }
void SoundManager::BPMachinePress() { PlayClip("BPMachinePress", bpMachineSound, false); }
void SoundManager::BPMachineWarning() { PlayClip("BPMachineWarning", bpMachineWarning, false); }
void SoundManager::ThermometerAttach() { PlayClip("ThermometerAttach", thermometerAttachSound, false); }
void SoundManager::ThermometerTemperatureRising() {
    PlayClip("ThermometerTemperatureRising", thermometerTemperatureRisingSound, false);
}
void SoundManager::Sthethoscope() { PlayClip("Sthethoscope", sthethoscopeSound, false); }
void SoundManager::HeartBeatMoniter() { PlayClip("HeartBeatMoniter", heartBeatMoniterSound, false); }
void SoundManager::ToolComplete() { PlayClip("ToolComplete", toolCompleteSound, true); }
void SoundManager::OxygenMask() { PlayClip("OxygenMask", oxygenMaskSound, false); }
void SoundManager::Medicine() { PlayClip("Medicine", medicineSound, false); }
void SoundManager::HandTightAttach() { PlayClip("HandTightAttach", handTightAttachSound, false); }
void SoundManager::HandTightTightAttach() { PlayClip("HandTightTightAttach", handTightAttachTightSound, false); }
void SoundManager::Wipe() { PlayClip("Wipe", wipeSound, false); }
void SoundManager::DripBottleAttach() { PlayClip("DripBottleAttach", dripBottleAttachSound, false); }
void SoundManager::BloodExtraction() { PlayClip("BloodExtraction", bloodExtractionSound, false); }
void SoundManager::BloodTubeInABag() { PlayClip("BloodTubeInABag", bloodTubeInABagSound, false); }
void SoundManager::BloodDropOnMicroscopePlate() {
    PlayClip("BloodDropOnMicroscopePlate", bloodDropOnMicroscopePlateSound, false);
}
void SoundManager::PlateOnMicroScope() { PlayClip("PlateOnMicroScope", plateOnMicroScopeSound, false); }
void SoundManager::Lazer() { PlayClip("Lazer", lazerSound, true); }
void SoundManager::LiquidDropOnBactaria() { PlayClip("LiquidDropOnBactaria", liquidDropOnBactariaSound, true); }
void SoundManager::Bandage() { PlayClip("Bandage", bandageSound, false); }
void SoundManager::InjectionFill() { PlayClip("InjectionFill", injectionFillSound, false); }
void SoundManager::GoodJob() { PlayClip("GoodJob", goodJobSound, false); }
void SoundManager::ChooseYourPatient() { PlayClip("ChooseYourPatient", chooseYourPatientSound, false); }
void SoundManager::PatientDetail() { PlayClip("PatientDetail", patientDetailSound, false); }
void SoundManager::ChildGiggle() { PlayClip("ChildGiggle", childGiggleSound, false); }
void SoundManager::StopWatch() { PlayClip("StopWatch", stopWatchSound, false); }

void SoundManager::ThermometerTemperatureRisingStop() {
    engine().trace().Write("sound", {{"name", "ThermometerTemperatureRisingStop"}});
    engine::AudioSource* s = source();
    if (!s) return;
    s->SetClip(stopWatchSound);
    s->Stop();
}

void SoundManager::PauseSound() {
    if (auto* s = source()) s->SetMute(true);
}

void SoundManager::ResumeSound() {
    if (auto* s = source()) s->SetMute(false);
}
