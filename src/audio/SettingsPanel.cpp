#include "audio/SettingsPanel.h"

#include <spdlog/spdlog.h>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"
#include "platform/store/KeyValueStore.h"

namespace {

constexpr const char* kMusicVolume = "musicVolume";

store::KeyValueStore* Store(engine::Engine& engine) {
    return engine.services().Get<store::KeyValueStore>();
}

// A part of the panel that the screen's asset sets.
template <typename T>
T& Required(T* part, const char* field) {
    if (!part) engine::Fatal(std::string("scene asset broken: the settings panel has no ") + field);
    return *part;
}

}  // namespace

void SettingsPanel::Setting(SoundManager& soundManager, engine::Node* setting, const Slides& slides,
                            bool& settingPressed) {
    soundManager.SmallButtonSoundClip();
    engine::RequireComponent<engine::ClipPlayer>(Required(setting, "setting")).Play();
    engine::ClipPlayer& soundSlide = Required(slides.soundAnimation, "soundAnimation");
    if (settingPressed) {
        soundSlide.Play(slides.soundBackIn);
        if (slides.homeAnimation) slides.homeAnimation->Play("HomeUpAnim");
        settingPressed = false;
    } else {
        soundSlide.Play();
        if (slides.homeAnimation) slides.homeAnimation->Play();
        settingPressed = true;
    }
}

void SettingsPanel::Sound(engine::Engine& engine, SoundManager& soundManager,
                          MusicManager& musicManager, engine::Node* soundButton,
                          const std::vector<engine::SpriteRef>& soundImage, bool& sound) {
    soundManager.SmallButtonSoundClip();
    sound = !sound;
    ShowSoundState(soundManager, musicManager, soundButton, soundImage, sound);
    store::KeyValueStore* s = Store(engine);
    if (!s) {
        spdlog::warn("no key-value store: the sound choice is not kept");
        return;
    }
    s->SetInt(kMusicVolume, sound ? 1 : 0);
    s->Save();
}

void SettingsPanel::ApplyStored(engine::Engine& engine, SoundManager& soundManager,
                                MusicManager& musicManager, engine::Node* soundButton,
                                const std::vector<engine::SpriteRef>& soundImage,
                                int& musicValueInStore, bool& sound) {
    store::KeyValueStore* s = Store(engine);
    // A store that never held the choice (a run started on a later screen than the logo, before
    // the first-run defaults were written) has the first-run default: sound on, music playing.
    musicValueInStore = s ? (s->HasKey(kMusicVolume) ? s->GetInt(kMusicVolume) : 1) : 0;
    sound = musicValueInStore == 1;
    ShowSoundState(soundManager, musicManager, soundButton, soundImage, sound);
}

bool SettingsPanel::StoredSoundOff(engine::Engine& engine) {
    const store::KeyValueStore* s = Store(engine);
    return s && s->HasKey(kMusicVolume) && s->GetInt(kMusicVolume) != 1;
}

void SettingsPanel::ShowSoundState(SoundManager& soundManager, MusicManager& musicManager,
                                   engine::Node* soundButton,
                                   const std::vector<engine::SpriteRef>& soundImage, bool on) {
    const std::size_t index = on ? 0 : 1;
    if (soundImage.size() <= index)
        engine::Fatal("scene asset broken: the sound button needs two images");
    engine::RequireComponent<engine::Image>(Required(soundButton, "soundButton"))
        .SetSprite(soundImage[index]);
    if (on) {
        musicManager.ResumeMusic();
        soundManager.ResumeSound();
    } else {
        musicManager.PauseMusic();
        soundManager.PauseSound();
    }
}
