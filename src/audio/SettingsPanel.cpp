#include "audio/SettingsPanel.h"

#include <spdlog/spdlog.h>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/store/KeyValueStore.h"

namespace {

constexpr const char* kMusicVolume = "musicVolume";

store::KeyValueStore* Store(engine::Engine& engine) { return engine.services().Get<store::KeyValueStore>(); }

}  // namespace

void SettingsPanel::Setting(SoundManager* soundManager, engine::Node* setting, const Slides& slides,
                            bool& settingPressed) {
    if (soundManager) soundManager->SmallButtonSoundClip();
    if (setting) {
        if (auto* player = setting->GetComponent<engine::ClipPlayer>()) player->Play();
    }
    if (settingPressed) {
        if (slides.soundAnimation) slides.soundAnimation->Play(slides.soundBackIn);
        if (slides.homeAnimation) slides.homeAnimation->Play("HomeUpAnim");
        settingPressed = false;
    } else {
        if (slides.soundAnimation) slides.soundAnimation->Play();
        if (slides.homeAnimation) slides.homeAnimation->Play();
        settingPressed = true;
    }
}

void SettingsPanel::Sound(engine::Engine& engine, SoundManager* soundManager, MusicManager* musicManager,
                          engine::Node* soundButton, const std::vector<engine::SpriteRef>& soundImage, bool& sound) {
    if (soundManager) soundManager->SmallButtonSoundClip();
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

void SettingsPanel::ApplyStored(engine::Engine& engine, SoundManager* soundManager, MusicManager* musicManager,
                                engine::Node* soundButton, const std::vector<engine::SpriteRef>& soundImage,
                                int& musicValueInStore, bool& sound) {
    store::KeyValueStore* s = Store(engine);
    musicValueInStore = s ? s->GetInt(kMusicVolume) : 0;
    sound = musicValueInStore == 1;
    ShowSoundState(soundManager, musicManager, soundButton, soundImage, sound);
}

void SettingsPanel::ShowSoundState(SoundManager* soundManager, MusicManager* musicManager, engine::Node* soundButton,
                                   const std::vector<engine::SpriteRef>& soundImage, bool on) {
    const std::size_t index = on ? 0 : 1;
    if (soundImage.size() <= index) engine::Fatal("scene asset broken: the sound button needs two images");
    if (soundButton) {
        if (auto* image = soundButton->GetComponent<engine::Image>()) image->SetSprite(soundImage[index]);
    }
    if (on) {
        if (musicManager) musicManager->ResumeMusic();
        if (soundManager) soundManager->ResumeSound();
    } else {
        if (musicManager) musicManager->PauseMusic();
        if (soundManager) soundManager->PauseSound();
    }
}
