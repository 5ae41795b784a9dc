// What the game sounds like, mixed as the window mixes it, frame by frame on the fixed clock,
// without a sound card.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "frontend/AudioOutput.h"
#include "frontend/SoundVoice.h"
#include "platform/engine/Image.h"
#include "scenes/SoundLibrary.h"
#include "support/World.h"

namespace {

using frontend::AudioOutput;
using frontend::SoundVoice;

constexpr int kRate = 48000;
constexpr int kBlock = kRate / 60;
// The music player's volume, which nothing in the game changes.
constexpr float kMusicVolume = 0.05f;
// Where the output's soft limit starts: below it, nothing is squashed.
constexpr float kLimit = 0.8f;

double Dbfs(double rms) { return 20.0 * std::log10(std::max(rms, 1e-12)); }

struct Level {
    double sumSquares = 0;
    std::size_t samples = 0;
    float peak = 0;
    void Add(const std::vector<float>& block) {
        for (float s : block) {
            sumSquares += double(s) * s;
            peak = std::max(peak, std::fabs(s));
        }
        samples += block.size();
    }
    double rmsDbfs() const { return Dbfs(samples ? std::sqrt(sumSquares / samples) : 0.0); }
};

// Frames of the game, each followed by its 60th of a second of sound.
Level Listen(testing_support::World& world, AudioOutput& output, double seconds) {
    Level level;
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        world.Frame();
        output.Sync(world.engine());
        std::vector<float> block(kBlock, 0.0f);
        output.Mix(block.data(), kBlock);
        level.Add(block);
    }
    return level;
}

class MenuSound : public ::testing::Test {
  protected:
    Level Listen(double seconds) { return ::Listen(world, output, seconds); }

    testing_support::World world;
    AudioOutput output{AudioOutput::Device::None};
};

// On a fresh install the menu's music is heard under the effects: loud enough to hear, never
// squashed together with a button's sound.
TEST_F(MenuSound, TheMenuMusicIsHeardAtItsVolumeAndTheButtonsSoundOverItUnsquashed) {
    world.store().SetInt("musicVolume", 1);  // as the first run's defaults leave it
    world.store().Save();
    world.LoadScene("2-MainMenu");
    const Level music = Listen(12.0);
    EXPECT_GE(music.rmsDbfs(), -40.0) << "the music cannot be heard";
    EXPECT_LE(music.rmsDbfs(), -28.0) << "the music drowns the effects";

    Level withEffects;
    for (const char* button : {"canvas/rateUsButton", "canvas/setting"}) {
        world.Tap(world.Get(button));
        const Level l = Listen(1.5);
        withEffects.peak = std::max(withEffects.peak, l.peak);
        world.engine().input().QueueBackKey();  // the rating dialog closes again
        Listen(0.2);
    }
    EXPECT_GT(withEffects.peak, 2 * music.peak) << "the effects stand out over the music";
    EXPECT_LT(withEffects.peak, kLimit);
    std::printf("menu: music RMS %.1f dBFS, peak %.3f; with the buttons' sounds, peak %.3f\n",
                music.rmsDbfs(), music.peak, withEffects.peak);
}

// A run started on a later screen than the logo, before any first-run default was written, has
// its music from the first second, as a first run does.
TEST(StoredSound, AScreenStartedDirectlyOnAFreshInstallPlaysItsMusic) {
    for (const char* scene :
         {"2-MainMenu", "4-CharacterSelection", "5-PatientDetail", "6-MainGame", "7-EndScene"}) {
        SCOPED_TRACE(scene);
        testing_support::World world;
        AudioOutput output{AudioOutput::Device::None};
        ASSERT_FALSE(world.store().HasKey("musicVolume"));
        world.LoadScene(scene);
        const Level level = Listen(world, output, 2.0);
        EXPECT_GE(level.rmsDbfs(), -45.0) << "no music";
    }
}

// Sound turned off in an earlier run stays off from the first frame of the next: over the logo, the
// title and the pre-loading screen there is nothing to hear, and the menu still shows it off.
TEST(StoredSound, SoundOffFromAnEarlierRunIsSilentFromTheFirstFrameToTheMenu) {
    struct Case {
        int stored;
        bool heard;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.stored);
        testing_support::World world;
        AudioOutput output{AudioOutput::Device::None};
        world.store().SetInt("settingsDone110", 95);  // not the first run
        world.store().SetInt("musicVolume", c.stored);
        world.store().Save();
        world.LoadScene("0-Logo");
        const Level logo = Listen(world, output, 6.5);
        EXPECT_EQ(logo.peak > 0.0f, c.heard) << "over the logo";
        if (c.heard) continue;
        const Level title = Listen(world, output, 6.0);
        world.Tap(world.Get("canvas/TapBttn"));  // shown on the title after 6 s
        ASSERT_GE(world.FirstTime("scene", "name", "1-PreLoading"), 0);
        const Level preLoading = Listen(world, output, 10.5);
        ASSERT_GE(world.FirstTime("scene", "name", "2-MainMenu"), 0);
        EXPECT_EQ(title.peak, 0.0f) << "over the title";
        EXPECT_EQ(preLoading.peak, 0.0f) << "over the pre-loading screen";
        EXPECT_EQ(world.Get("canvas/soundButton").GetComponent<engine::Image>()->sprite()->name,
                  "button-sound-off");
        EXPECT_EQ(Listen(world, output, 2.0).peak, 0.0f) << "on the menu";
    }
}

// Every effect of the game, as the sound library lists it, at its full volume over the loudest
// moment of the music, stays under the soft limit.
TEST(SoundLevels, NoEffectOverTheMusicReachesTheLimit) {
    const std::map<std::string, double>& clips = scenes::SoundLengths();
    const double musicLength = clips.at("music");
    SoundVoice musicVoice;
    musicVoice.Start(SoundVoice::RecipeFor("music", musicLength, true), kMusicVolume, 1);
    std::vector<float> music(static_cast<std::size_t>(musicLength * kRate), 0.0f);
    musicVoice.Render(music.data(), static_cast<int>(music.size()), kRate);
    float musicPeak = 0;
    for (float s : music) musicPeak = std::max(musicPeak, std::fabs(s));

    ASSERT_GT(clips.size(), 1u);
    for (const auto& [name, length] : clips) {
        if (name == "music") continue;
        SCOPED_TRACE(name);
        SoundVoice v;
        v.Start(SoundVoice::RecipeFor(name, length, false), 1.0f, 1);
        std::vector<float> out(static_cast<std::size_t>(length * kRate) + kRate, 0.0f);
        v.Render(out.data(), static_cast<int>(out.size()), kRate);
        float peak = 0;
        for (float s : out) peak = std::max(peak, std::fabs(s));
        EXPECT_LT(peak + musicPeak, kLimit);
        EXPECT_GT(peak, 2 * musicPeak) << "the effect stands out over the music";
    }
}

}  // namespace
