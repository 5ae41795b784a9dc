#include "audio/MusicManager.h"

#include "platform/engine/Engine.h"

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
    if (!audiosource) audiosource = node()->GetComponent<engine::AudioSource>();
}

void MusicManager::Start() { engine().MarkPersistent(node()); }

void MusicManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MusicManager::PauseMusic() {
    if (auto* s = node()->GetComponent<engine::AudioSource>()) s->SetMute(true);
}

void MusicManager::ResumeMusic() {
    if (auto* s = node()->GetComponent<engine::AudioSource>()) s->SetMute(false);
}

void MusicManager::MusicSlider(float volume) { MusicVolume = volume; }

void MusicManager::LateUpdate() {
    if (audiosource) audiosource->SetVolume(MusicVolume);
}
