#pragma once

#include <cstdint>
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

// The corner control's parts and state, one block in each of the five screens that show it (the
// field `settings` of the screen's controller). The scene's asset sets the parts
// (scenes::BuildSettingsPanel); the screen finds the two players when it starts.
struct SettingsControls {
    // Whether a home button slides out with the sound button: every screen but the main menu.
    bool withHome = true;
    engine::Node* setting = nullptr;      // the settings button; its default clip animates it
    engine::Node* soundButton = nullptr;  // its image shows the sound state
    engine::Node* homeButton = nullptr;   // none on the main menu
    // The sound button's slide: default clip out, "SoundUpAnim" ("SoundCloseAnim" on the main
    // menu) back in.
    engine::ClipPlayer* soundAnimation = nullptr;
    // The home button's slide: default clip out, "HomeUpAnim" back in (none on the main menu).
    engine::ClipPlayer* HomeAnimation = nullptr;
    std::vector<engine::SpriteRef> soundImage;  // [0] sound on, [1] sound off
    bool settingPressed = false;                // the panel is out
    bool sound = true;                          // sound is on
    std::int32_t musicValueInStore = 0;         // "musicVolume" as the screen read it at start
    SoundManager* soundManager = nullptr;
    MusicManager* musicManager = nullptr;
};

// The corner control that five screens share: a settings button that slides the sound button
// (and the home button, except on the main menu) out and back in, and the sound button that
// turns all sound on or off. Each screen keeps one SettingsControls and passes it in; this class
// holds the steps once. "musicVolume" is 1 for sound on; any other value, or none, is off. The
// buttons and players are part of the screen's asset: a missing one stops loudly.
class SettingsPanel {
  public:
    // The settings button: click sound, its own default clip, then slide out or back in.
    static void Setting(SettingsControls& controls);

    // The sound button: flips the sound state, mutes or unmutes both players, stores and saves.
    static void Sound(engine::Engine& engine, SettingsControls& controls);

    // At a screen's start, after both players were found: the stored choice, read into
    // `musicValueInStore`, sets the image, `sound` and the players' mute state. Nothing is written.
    static void ApplyStored(engine::Engine& engine, SettingsControls& controls);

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
    static void ShowSoundState(const SettingsControls& controls);
};
