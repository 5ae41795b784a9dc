/*
 * Checks the generated sounds by their samples, first a single voice and then the output that
 * follows the engine's audio sources. The voice tests render a recipe straight into a buffer and
 * compare peaks or whole buffers. The output tests build a scene with two sources, change those as
 * a game would, and step frames: the world advances, the output syncs to it, and one block is
 * mixed. What is heard is then judged by the list of voices and by the peak of the latest block,
 * so a change shows only after at least one more frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "TestNodes.h"
#include "frontend/AudioOutput.h"
#include "frontend/SoundVoice.h"
#include "platform/engine/AudioSource.h"
#include "support/World.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;
using engine::Node;
using frontend::AudioOutput;
using frontend::SoundVoice;

engine::AudioClipRef Clip(const std::string& name, double length) {
    return std::make_shared<AudioClip>(AudioClip{name, length});
}

// Renders a clip from its start in one call, at 48000 samples a second. `seconds` may exceed
// `length`, which lets a test look at what follows the clip's end.
std::vector<float> Render(const std::string& name, double length, bool loop, double seconds,
                          float gain = 1.0f) {
    SoundVoice v;
    v.Start(SoundVoice::RecipeFor(name, length, loop), gain, 1);
    std::vector<float> out(static_cast<std::size_t>(seconds * 48000), 0.0f);
    v.Render(out.data(), static_cast<int>(out.size()), 48000);
    return out;
}

// The largest absolute sample from `from` up to but not including `to`; an empty range gives 0.
float Peak(const float* from, const float* to) {
    float p = 0.0f;
    for (const float* s = from; s != to; ++s) p = std::max(p, std::fabs(*s));
    return p;
}

TEST(SoundVoiceTest, EveryClipNameHasItsOwnShortSound) {
    const char* names[] = {"tap",         "pop",     "correct", "wrong",
                           "stethoscope", "syringe", "spray",   "win"};
    std::vector<std::vector<float>> sounds;
    for (const char* n : names) sounds.push_back(Render(n, 0.4, false, 1.0));
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const auto& s = sounds[i];
        // The first 4800 samples are 0.1 s, so a sound has to start promptly. The clip's 0.4 s end
        // at sample 19200; from 20000 on the buffer must be exactly zero, which leaves 800 samples
        // for the tail.
        EXPECT_GT(Peak(s.data(), s.data() + 4800), 0.05f) << names[i] << " is silent";
        EXPECT_EQ(Peak(s.data() + 20000, s.data() + s.size()), 0.0f)
            << names[i] << " rings past its clip";
        // Each pair is compared once. All were rendered with the same length and gain, so only the
        // name can make two buffers differ.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_NE(s, sounds[j]) << names[i] << " sounds like " << names[j];
    }
    EXPECT_EQ(Render("tap", 0.4, false, 1.0), sounds[0])
        << "the same clip must sound the same every time";
}

TEST(SoundVoiceTest, MusicLoopsOnQuietly) {
    // At the music player's volume, against an effect at full volume.
    const auto music = Render("theme", 2.0, true, 6.0, 0.05f);
    // Same name and length as the music, but not looped and at full gain.
    const auto effect = Render("theme", 2.0, false, 1.0);
    const float* last = music.data() + music.size();
    // The clip lasts 2 s and the buffer 6 s, so the last 48000 samples lie in the third pass,
    // heard only if the voice loops.
    EXPECT_GT(Peak(last - 48000, last), 0.01f) << "the music stopped";
    EXPECT_LT(Peak(music.data(), last), Peak(effect.data(), effect.data() + effect.size()))
        << "the music should sit under the sound effects";
}

// The output followed frame by frame as the window does, without a sound card.
class AudioOutputTest : public ::testing::Test {
  protected:
    // Both pointers are set by the scene's builder and belong to its nodes; they are not to be
    // used once their node is destroyed.
    void SetUp() override {
        world.engine().RegisterScene("Sounds", [this](Node& root) {
            player = root.AddChild("soundPlayer")->AddComponent<AudioSource>();
            music = root.AddChild("music")->AddComponent<AudioSource>();
            music->SetClip(Clip("theme", 8.0));
            music->SetLoop(true);
        });
        world.LoadScene("Sounds");
    }
    // The order matters: the world moves first, so that Sync sees this frame's state and Mix
    // sounds it. `last` is overwritten each time, so after Frames(6) it tells of the sixth block
    // alone.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.Frame();
            output.Sync(world.engine());
            std::vector<float> block(800, 0.0f);  // a 60th of a second at 48 kHz
            output.Mix(block.data(), static_cast<int>(block.size()));
            last = Peak(block.data(), block.data() + block.size());
        }
    }
    void PlayOnPlayer(const std::string& clip, double length) {
        player->SetClip(Clip(clip, length));
        player->Play();
    }
    // Sorted, so the tests do not depend on the order of the voices. Duplicates stay in, so a clip
    // sounding twice would show.
    std::vector<std::string> Sounding() const {
        std::vector<std::string> names;
        for (const auto& v : output.Voices()) names.push_back(v.clip);
        std::sort(names.begin(), names.end());
        return names;
    }

    testing_support::World world;
    AudioOutput output{AudioOutput::Device::None};
    AudioSource* player = nullptr;
    AudioSource* music = nullptr;
    float last = 0.0f;
};

TEST_F(AudioOutputTest, ANewPlayCutsTheSoundBeforeOnTheSameSource) {
    music->Play();
    PlayOnPlayer("tap", 1.0);
    Frames(2);
    EXPECT_EQ(Sounding(), (std::vector<std::string>{"tap", "theme"}));
    PlayOnPlayer("pop", 1.0);
    Frames(2);
    EXPECT_EQ(Sounding(), (std::vector<std::string>{"pop", "theme"}));
}

TEST_F(AudioOutputTest, ReplayingTheSameClipSoundsAgain) {
    PlayOnPlayer("tap", 2.0);  // longer than the generated sound, so it has died away meanwhile
    Frames(60);
    // The source must still be playing: 60 frames are 1 s of a 2 s clip. Neither the clip nor the
    // playing state then changes with the second Play, which leaves the restart itself as the only
    // thing to notice.
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(last, 0.0f);
    player->Play();
    Frames(2);
    EXPECT_GT(last, 0.01f) << "a restart without a change of clip was missed";
}

TEST_F(AudioOutputTest, MuteVolumeStopAndSwitchingOffAreFollowed) {
    music->Play();
    Frames(30);
    EXPECT_GT(last, 0.005f);

    music->SetVolume(0.25f);
    Frames(1);
    ASSERT_EQ(output.Voices().size(), 1u);
    EXPECT_FLOAT_EQ(output.Voices()[0].gain, 0.25f);

    music->SetMute(true);
    // Six frames are a tenth of a second, and only the last of them has to be silent.
    Frames(6);
    EXPECT_EQ(last, 0.0f) << "a muted source is heard";
    EXPECT_EQ(output.Voices().size(), 1u) << "a muted source keeps playing silently";
    music->SetMute(false);
    Frames(6);
    EXPECT_GT(last, 0.0f);

    // Unlike muting, switching the node off must remove the voice altogether.
    music->node()->SetActive(false);
    Frames(3);
    EXPECT_TRUE(output.Voices().empty());
    EXPECT_EQ(last, 0.0f) << "a switched-off source is heard";

    music->node()->SetActive(true);
    music->Play();
    Frames(3);
    music->Stop();
    Frames(3);
    EXPECT_TRUE(output.Voices().empty());
    EXPECT_EQ(last, 0.0f) << "a stopped source is heard";
}

TEST_F(AudioOutputTest, ADestroyedSourceFallsSilent) {
    music->Play();
    Frames(3);
    // From here `music` must not be touched; the checks read only the output, which has to drop
    // the voice of a source that is gone.
    world.engine().Destroy(music->node());
    Frames(3);
    EXPECT_TRUE(output.Voices().empty());
    EXPECT_EQ(last, 0.0f);
}

}  // namespace
