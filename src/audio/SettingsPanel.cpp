/*
 * Turns presses on the settings controls into stored integers and pushes the result to the two
 * players. Sound and ApplyStored set c.sound, then ShowSoundState carries it to the button image
 * and both mute flags. The parent's choices keep no copy here: Value reads the store on each call
 * and checks it against kRows, and the label and scale methods build on that. Next therefore has
 * to write before it asks for a new scale.
 */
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
    // Fatal gets the field's name, so the message tells which part of the asset is missing;
    // callers use the reference without a check of their own.
    if (!part) engine::Fatal(std::string("scene asset broken: the settings panel has no ") + field);
    return *part;
}

}  // namespace

void SettingsPanel::Setting(SettingsControls& c) {
    Required(c.soundManager, "soundManager").SmallButtonSoundClip();
    engine::RequireComponent<engine::ClipPlayer>(Required(c.setting, "setting")).Play();
    engine::ClipPlayer& soundSlide = Required(c.soundAnimation, "soundAnimation");
    // Null here means a panel without a home button, which is allowed; with withHome set, a
    // missing HomeAnimation ends in Fatal before either slide starts.
    engine::ClipPlayer* homeSlide =
        c.withHome ? &Required(c.HomeAnimation, "HomeAnimation") : nullptr;
    if (c.settingPressed) {
        soundSlide.Play(c.withHome ? "SoundUpAnim" : "SoundCloseAnim");
        if (homeSlide) homeSlide->Play("HomeUpAnim");
        c.settingPressed = false;
    } else {
        soundSlide.Play();
        if (homeSlide) homeSlide->Play();
        c.settingPressed = true;
    }
}

void SettingsPanel::Sound(engine::Engine& engine, SettingsControls& c) {
    Required(c.soundManager, "soundManager").SmallButtonSoundClip();
    // The flip comes first because ShowSoundState reads c.sound. The store is written last, so
    // without one the image and players still change and only the saving is lost.
    c.sound = !c.sound;
    ShowSoundState(c);
    store::KeyValueStore* s = Store(engine);
    if (!s) {
        spdlog::warn("no key-value store: the sound choice is not kept");
        return;
    }
    s->SetInt(kMusicVolume, c.sound ? 1 : 0);
    s->Save();
}

void SettingsPanel::ApplyStored(engine::Engine& engine, SettingsControls& c) {
    store::KeyValueStore* s = Store(engine);
    // A store that never held the choice (a run started on a later screen than the logo, before
    // the first-run defaults were written) has the first-run default: sound on, music playing.
    c.musicValueInStore = s ? (s->HasKey(kMusicVolume) ? s->GetInt(kMusicVolume) : 1) : 0;
    c.sound = c.musicValueInStore == 1;
    ShowSoundState(c);
}

bool SettingsPanel::StoredSoundOff(engine::Engine& engine) {
    const store::KeyValueStore* s = Store(engine);
    // No store or no key yields false, so a player waking on a fresh install is not muted; a
    // stored 0 yields true.
    return s && s->HasKey(kMusicVolume) && s->GetInt(kMusicVolume) != 1;
}

namespace {

struct ChoiceRow {
    const char* key;
    int values;        // the choice takes 0 to values - 1
    int defaultValue;  // what a fresh install (or a value out of range) reads as
};

// Music and effects in quarters of the full volume; motion 0 full, 1 reduced; speed 0 calm,
// 1 normal, 2 quick.
constexpr ChoiceRow kRows[] = {
    {"musicLevel", 5, 4}, {"effectsLevel", 5, 4}, {"reducedMotion", 2, 0}, {"gameSpeed", 3, 1}};

// The enumerator's number is the row index, so kRows must stay in the order of Choice: GameSpeed
// is 3 and finds "gameSpeed".
const ChoiceRow& RowOf(SettingsPanel::Choice c) { return kRows[static_cast<int>(c)]; }

}  // namespace

const char* SettingsPanel::KeyOf(Choice c) { return RowOf(c).key; }

int SettingsPanel::Value(engine::Engine& engine, Choice c) {
    const ChoiceRow& row = RowOf(c);
    const store::KeyValueStore* s = Store(engine);
    if (!s || !s->HasKey(row.key)) return row.defaultValue;
    const int v = s->GetInt(row.key);
    // The music row has 5 values, so 0 to 4 pass and a stored 5 is read as 4. The bad value itself
    // is left in the store.
    if (v < 0 || v >= row.values) {
        spdlog::warn("settings: '{}' holds {}, which is no choice; reading it as {}", row.key, v,
                     row.defaultValue);
        return row.defaultValue;
    }
    return v;
}

void SettingsPanel::Next(engine::Engine& engine, Choice c) {
    const ChoiceRow& row = RowOf(c);
    // The volumes go down from full, then back to full.
    const int now = Value(engine, c);
    const bool down = c == Choice::MusicVolume || c == Choice::EffectsVolume;
    // Adding values - 1 steps down without a negative remainder: for music, 4 gives (4 + 4) % 5 =
    // 3 and 0 gives 4 % 5 = 4. The other choices step up, so speed 2 gives 3 % 3 = 0.
    const int next = down ? (now + row.values - 1) % row.values : (now + 1) % row.values;
    if (SoundManager::instance) SoundManager::instance->SmallButtonSoundClip();
    store::KeyValueStore* s = Store(engine);
    if (!s) {
        spdlog::warn("no key-value store: the choice '{}' is not kept", row.key);
        return;
    }
    // MusicScale and EffectsScale read the store again, so the new value must be set before
    // SetLevel is called below.
    s->SetInt(row.key, next);
    s->Save();
    if (c == Choice::MusicVolume && MusicManager::instance)
        MusicManager::instance->SetLevel(MusicScale(engine));
    if (c == Choice::EffectsVolume && SoundManager::instance)
        SoundManager::instance->SetLevel(EffectsScale(engine));
}

std::string SettingsPanel::Label(engine::Engine& engine, Choice c) {
    const int v = Value(engine, c);
    const engine::Words& words = engine.words();
    // One step is 25 percent, so 3 reads as "75"; this and the divisor 4 in the scale methods both
    // assume a top value of 4.
    const std::string percent = std::to_string(v * 25);
    switch (c) {
        case Choice::MusicVolume:
            return engine::Fill(words.Tr("settings: music volume button", "Music {percent}%"),
                                {{"percent", percent}});
        case Choice::EffectsVolume:
            return engine::Fill(
                words.Tr("settings: sound effects volume button", "Effects {percent}%"),
                {{"percent", percent}});
        case Choice::ReducedMotion:
            return v == 1 ? words.Tr("settings: moving hints are held still", "Motion: still")
                          : words.Tr("settings: moving hints move", "Motion: on");
        case Choice::GameSpeed:
            return v == 0   ? words.Tr("settings: the game waits longer", "Pace: calm")
                   : v == 2 ? words.Tr("settings: the game waits less", "Pace: quick")
                            : words.Tr("settings: the game's usual pace", "Pace: normal");
    }
    return {};
}

float SettingsPanel::MusicScale(engine::Engine& engine) {
    return static_cast<float>(Value(engine, Choice::MusicVolume)) / 4.0f;
}

float SettingsPanel::EffectsScale(engine::Engine& engine) {
    return static_cast<float>(Value(engine, Choice::EffectsVolume)) / 4.0f;
}

bool SettingsPanel::ReducedMotion(engine::Engine& engine) {
    return Value(engine, Choice::ReducedMotion) == 1;
}

double SettingsPanel::WaitScale(engine::Engine& engine) {
    const int v = Value(engine, Choice::GameSpeed);
    return v == 0 ? 1.5 : v == 2 ? 0.5 : 1.0;
}

void SettingsPanel::ShowSoundState(const SettingsControls& c) {
    const std::size_t index = c.sound ? 0 : 1;
    if (c.soundImage.size() <= index)
        engine::Fatal("scene asset broken: the sound button needs two images");
    engine::RequireComponent<engine::Image>(Required(c.soundButton, "soundButton"))
        .SetSprite(c.soundImage[index]);
    // Both players are checked before either is changed, so a missing one is reported before music
    // and effects can differ in their mute state.
    MusicManager& music = Required(c.musicManager, "musicManager");
    SoundManager& sounds = Required(c.soundManager, "soundManager");
    if (c.sound) {
        music.ResumeMusic();
        sounds.ResumeSound();
    } else {
        music.PauseMusic();
        sounds.PauseSound();
    }
}
