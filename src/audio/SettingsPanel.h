#pragma once

#include <string>
#include <vector>

#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

class SoundManager;
class MusicManager;

namespace engine {
class Engine;
}

// The corner control that five screens share: a settings button that slides the sound button
// (and the home button, except on the main menu) out and back in, and the sound button that
// turns all sound on or off. Each screen keeps its own fields and passes them in; this class
// holds the steps once. "musicVolume" is 1 for sound on; any other value, or none, is off. The
// buttons are part of the screen's asset: a missing button or clip player stops loudly.
class SettingsPanel {
  public:
    // What a screen's panel looks like: the clip that slides the sound button back in, and the
    // home button's slide player (nullptr on the main menu, whose home button does not slide).
    struct Slides {
        engine::ClipPlayer* soundAnimation = nullptr;
        engine::ClipPlayer* homeAnimation = nullptr;
        const char* soundBackIn = "SoundUpAnim";
    };

    // The settings button: click sound, its own default clip, then slide out or back in.
    static void Setting(SoundManager& soundManager, engine::Node* setting, const Slides& slides,
                        bool& settingPressed);

    // The sound button: flips the sound state, mutes or unmutes both players, stores and saves.
    static void Sound(engine::Engine& engine, SoundManager& soundManager,
                      MusicManager& musicManager, engine::Node* soundButton,
                      const std::vector<engine::SpriteRef>& soundImage, bool& sound);

    // At a screen's start, after both players were found: the stored choice, read into
    // `musicValueInStore`, sets the image, `sound` and the players' mute state. Nothing is written.
    static void ApplyStored(engine::Engine& engine, SoundManager& soundManager,
                            MusicManager& musicManager, engine::Node* soundButton,
                            const std::vector<engine::SpriteRef>& soundImage,
                            int& musicValueInStore, bool& sound);

    // Whether the player turned sound off in an earlier run: a stored choice other than on. A
    // fresh install has none yet (its first-run defaults turn it on). The players apply it as they
    // wake, so the first frame already keeps it.
    static bool StoredSoundOff(engine::Engine& engine);

    // The choices a parent makes beside the sound button, each kept under a key of its own:
    // the music's and the effects' volume (in quarters, 4 = full; the sound button still mutes
    // both), reduced motion (the hint hands stand still, still shown) and the pace of the timed
    // waits between the treatment's stages.
    enum class Choice { MusicVolume, EffectsVolume, ReducedMotion, GameSpeed };
    static constexpr Choice kChoices[] = {Choice::MusicVolume, Choice::EffectsVolume,
                                          Choice::ReducedMotion, Choice::GameSpeed};
    // The store key and the button's name of a choice.
    static const char* KeyOf(Choice c);
    // Moves the choice on to its next value (round the list), keeps it, saves and applies it.
    static void Next(engine::Engine& engine, Choice c);
    // The button's words for the choice as it stands: "Music 100%", "Motion: still".
    static std::string Label(engine::Engine& engine, Choice c);
    // What the players and the treatment apply.
    static float MusicScale(engine::Engine& engine);
    static float EffectsScale(engine::Engine& engine);
    static bool ReducedMotion(engine::Engine& engine);
    // The factor of the waits between stages: 1.5 calm, 1 normal, 0.5 quick.
    static double WaitScale(engine::Engine& engine);

  private:
    static int Value(engine::Engine& engine, Choice c);
    static void ShowSoundState(SoundManager& soundManager, MusicManager& musicManager,
                               engine::Node* soundButton,
                               const std::vector<engine::SpriteRef>& soundImage, bool on);
};
