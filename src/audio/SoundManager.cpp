/*
 * Plays effects through the one source on its node. The constructor exposes the rows of
 * PC_SOUND_EFFECTS by name, and the methods the header makes from the same rows end in PlayClip.
 * Awake keeps the first player across scenes and applies the stored mute and volume. The source is
 * looked up on each call, and without one nothing is played or changed.
 */
#include "audio/SoundManager.h"

#include "audio/SettingsPanel.h"
#include "platform/engine/Engine.h"

SoundManager* SoundManager::instance = nullptr;

SoundManager::SoundManager() {
    // Exposed by name so that scene assets can bind buttons and clip events to them.
#define PC_EXPOSE_SOUND_EFFECT(operation, clip, loopOff) \
    Expose(#operation, [this] { operation(); });
    PC_SOUND_EFFECTS(PC_EXPOSE_SOUND_EFFECT)
#undef PC_EXPOSE_SOUND_EFFECT
    Expose("ThermometerTemperatureRisingStop", [this] { ThermometerTemperatureRisingStop(); });
    Expose("PauseSound", [this] { PauseSound(); });
    Expose("ResumeSound", [this] { ResumeSound(); });
}

void SoundManager::Awake() {
    if (instance) {
        // A player survives from an earlier scene: this copy never plays or takes calls.
        engine().Destroy(node());
        return;
    }
    engine().MarkPersistent(node());
    instance = this;
    if (SettingsPanel::StoredSoundOff(engine())) PauseSound();
    SetLevel(SettingsPanel::EffectsScale(engine()));
}

void SoundManager::Start() { engine().MarkPersistent(node()); }

void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

engine::AudioSource* SoundManager::source() const {
    return node()->GetComponent<engine::AudioSource>();
}

// The trace entry is written before the source is looked up, so a request is recorded even when
// there is no source or it is muted.
void SoundManager::PlayClip(const char* operation, const engine::AudioClipRef& clip, bool loopOff) {
    engine().trace().Write("sound", {{"name", operation}});
    engine::AudioSource* s = source();
    if (!s) return;
    s->SetClip(clip);
    // Looping is only switched off here, never on; with loopOff false the source keeps the setting
    // it had.
    if (loopOff) s->SetLoop(false);
    s->Play();
}

void SoundManager::ThermometerTemperatureRisingStop() {
    engine().trace().Write("sound", {{"name", "ThermometerTemperatureRisingStop"}});
    engine::AudioSource* s = source();
    if (!s) return;
    s->SetClip(stopWatchSound);
    s->Stop();
}

void SoundManager::SetLevel(float level) {
    if (auto* s = source()) s->SetVolume(level);
}

void SoundManager::PauseSound() {
    if (auto* s = source()) s->SetMute(true);
}

void SoundManager::ResumeSound() {
    if (auto* s = source()) s->SetMute(false);
}
