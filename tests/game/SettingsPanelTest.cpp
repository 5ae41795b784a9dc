/*
 * Taps the settings and sound buttons in a started treatment and checks the resulting flags,
 * sprites, mutes, traced clips and sounds, and the stored musicVolume. The sound button is tapped
 * only once the settings button has been tapped and 0.4 s have run.
 */
#include <gtest/gtest.h>

#include "TreatmentWorld.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"

namespace game_tests {
namespace {

using Strings = std::vector<std::string>;

TEST(SettingsPanel, TheSettingsButtonSlidesTheSoundAndHomeButtonsOutAndBackIn) {
    TreatmentWorld t;
    t.Start(0);
    // Drops what the start itself traced, since the lists below are compared whole and must hold
    // only what the two taps caused.
    t.engine().trace().Clear();
    t.world().Tap(t.UI("setting"));
    EXPECT_TRUE(t.gm().SettingPressed());
    t.world().RunFor(0.4);
    t.world().Tap(t.UI("setting"));
    EXPECT_FALSE(t.gm().SettingPressed());

    // The settings button plays the same clip both ways, so only the Down and Up clips of the
    // other two buttons show the direction.
    EXPECT_EQ(t.world().ClipsOn("canvas/setting"),
              (Strings{"SettingPressAnim", "SettingPressAnim"}));
    EXPECT_EQ(t.world().ClipsOn("canvas/soundButton"), (Strings{"SoundDownAnim", "SoundUpAnim"}));
    EXPECT_EQ(t.world().ClipsOn("canvas/homeButton"), (Strings{"HomeDownAnim", "HomeUpAnim"}));
    EXPECT_EQ(t.world().Sounds(), (Strings{"SmallButtonSoundClip", "SmallButtonSoundClip"}));
}

TEST(SettingsPanel, TheSoundButtonTurnsAllSoundOffAndOnAndKeepsTheChoice) {
    TreatmentWorld t;
    t.Start(0, 0, 1);
    t.world().Tap(t.UI("setting"));
    t.world().RunFor(0.4);  // the sound button has slid out from behind the settings button

    t.world().Tap(t.UI("soundButton"));
    EXPECT_FALSE(t.gm().SoundOn());
    EXPECT_EQ(t.SpriteOf(t.UI("soundButton")), "button-sound-off");
    EXPECT_TRUE(SoundManager::instance->source()->mute());
    EXPECT_TRUE(MusicManager::instance->audiosource->mute());
    EXPECT_TRUE(SoundManager::instance->source()->isPlaying()) << "the click runs on, silently";
    // Reopening before the read makes the check depend on what the toggle saved, not on a value
    // still held in memory.
    t.world().ReopenStore();
    EXPECT_EQ(t.world().store().GetInt("musicVolume"), 0) << "saved at the toggle";

    t.world().Tap(t.UI("soundButton"));
    EXPECT_TRUE(t.gm().SoundOn());
    EXPECT_EQ(t.SpriteOf(t.UI("soundButton")), "button-sound-on");
    EXPECT_FALSE(SoundManager::instance->source()->mute());
    EXPECT_FALSE(MusicManager::instance->audiosource->mute());
    t.world().ReopenStore();
    EXPECT_EQ(t.world().store().GetInt("musicVolume"), 1);
}

TEST(SettingsPanel, AStoredValueOtherThanOneStartsMutedAndTheNextToggleStoresOne) {
    TreatmentWorld t;
    // Only 1 counts as on, so 2 starts muted; the toggle then turns sound on and replaces the 2
    // with 1.
    t.Start(0, 0, 2);
    EXPECT_FALSE(t.gm().SoundOn());
    t.world().Tap(t.UI("setting"));
    t.world().RunFor(0.4);
    t.world().Tap(t.UI("soundButton"));
    EXPECT_TRUE(t.gm().SoundOn());
    t.world().ReopenStore();
    EXPECT_EQ(t.world().store().GetInt("musicVolume"), 1);
}

}  // namespace
}  // namespace game_tests
