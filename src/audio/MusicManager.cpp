/*
 * Keeps one music source alive across scenes: Awake claims the static instance or destroys the
 * newcomer's node, then takes the stored mute and volume scale from SettingsPanel. LateUpdate
 * writes MusicVolume times level_ to the source, so slider and level changes reach it there, while
 * muting goes to it directly.
 */
#include "audio/MusicManager.h"

#include "audio/SettingsPanel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Lookup.h"

MusicManager* MusicManager::instance = nullptr;

MusicManager::MusicManager() {
    Expose("PauseMusic", [this] { PauseMusic(); });
    Expose("ResumeMusic", [this] { ResumeMusic(); });
}

void MusicManager::Awake() {
    if (instance) {
        engine().Destroy(node());
        return;
    }
    engine().MarkPersistent(node());
    instance = this;
    if (!audiosource) audiosource = &engine::RequireComponent<engine::AudioSource>(*node());
    if (SettingsPanel::StoredSoundOff(engine())) PauseMusic();
    level_ = SettingsPanel::MusicScale(engine());
}

void MusicManager::Start() { engine().MarkPersistent(node()); }

void MusicManager::OnDestroy() {
    // A duplicate destroyed in Awake must not clear the surviving player's pointer.
    if (instance == this) instance = nullptr;
}

void MusicManager::PauseMusic() {
    engine::RequireComponent<engine::AudioSource>(*node()).SetMute(true);
}

void MusicManager::ResumeMusic() {
    engine::RequireComponent<engine::AudioSource>(*node()).SetMute(false);
}

void MusicManager::MusicSlider(float volume) { MusicVolume = volume; }

void MusicManager::LateUpdate() { audiosource->SetVolume(MusicVolume * level_); }
