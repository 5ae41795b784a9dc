/*
 * Drives the sound and music singletons through a simulated world, frame by frame, and reads the
 * state of their audio sources. The fixture registers two identical scenes and enters the first,
 * so both singletons exist before a test body runs; the second scene is loaded only to see what
 * becomes of duplicate players. One table of effects feeds both the clip that fires them by name
 * and the expectations, so the two stay in step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/ClipPlayer.h"
#include "scenes/SoundLibrary.h"
#include "support/World.h"

namespace {

using testing_support::World;

// Every sound effect: its operation, the clip it plays, and whether it switches looping off first.
struct Effect {
    // Has to match the method's name exactly, since the clip's event carries it, and it is also
    // the name expected in the sound trace.
    const char* operation;
    const char* clip;
    bool loopOff;
};
const Effect kEffects[] = {
    {"PlaySoundClip", "play-button", false},
    {"ButtonSoundClip", "button", false},
    {"SmallButtonSoundClip", "small-button", false},
    {"SwipePlayerSoundClip", "swipe-player", false},
    {"SelectCharacter", "select-character", false},
    {"BPMachinePress", "bp-machine-pump", false},
    {"BPMachineWarning", "bp-machine-warning", false},
    {"ThermometerAttach", "thermometer-attach", false},
    {"ThermometerTemperatureRising", "thermometer-rising", false},
    {"Sthethoscope", "stethoscope", false},
    {"HeartBeatMoniter", "heartbeat-monitor", false},
    {"ToolComplete", "tool-complete", true},
    {"OxygenMask", "oxygen-mask", false},
    {"Medicine", "medicine", false},
    {"HandTightAttach", "tourniquet-attach", false},
    {"HandTightTightAttach", "tourniquet-tight", false},
    {"Wipe", "wipe", false},
    {"DripBottleAttach", "drip-bottle-attach", false},
    {"BloodExtraction", "blood-extraction", false},
    {"BloodTubeInABag", "blood-tube-in-bag", false},
    {"BloodDropOnMicroscopePlate", "blood-drop", false},
    {"PlateOnMicroScope", "plate-on-microscope", false},
    {"Lazer", "laser", true},
    {"LiquidDropOnBactaria", "liquid-drop", true},
    {"Bandage", "bandage", false},
    {"InjectionFill", "injection-fill", false},
    {"GoodJob", "good-job", false},
    {"ChooseYourPatient", "choose-your-patient", false},
    {"PatientDetail", "patient-detail", false},
    {"ChildGiggle", "child-giggle", false},
    {"StopWatch", "stop-watch", false},
};
constexpr float kEffectSpacing = 0.5f;

// A clip on the sound player's node whose events call every effect by name, one every half second.
engine::ClipRef EveryEffectClip() {
    auto clip = std::make_shared<engine::Clip>();
    clip->name = "every-effect";
    // Starting half a spacing in puts each event in the middle of its window, away from frame
    // rounding at the edges: 0.25 s, 0.75 s, 1.25 s and so on.
    float t = kEffectSpacing / 2;
    for (const Effect& effect : kEffects) {
        clip->events.push_back({t, effect.operation});
        t += kEffectSpacing;
    }
    // One spacing after the last event. With the 31 rows above, that event is at 15.25 s and the
    // end at 15.75 s, past the 15.5 s the test runs.
    clip->duration = t;
    return clip;
}

// A scene that carries its own copies of the two players, as every screen does.
void RegisterPlayerScene(World& world, const std::string& name) {
    world.engine().RegisterScene(name, [](engine::Node& root) {
        scenes::AddSoundManager(root)->AddComponent<engine::ClipPlayer>()->AddClip(
            EveryEffectClip());
        scenes::AddMusicManager(root);
        root.AddChild("content");
    });
}

class AudioPlayers : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterPlayerScene(world, "a");
        RegisterPlayerScene(world, "b");
        world.LoadScene("a");
        world.Frame();
        // Fatal checks, because soundSource() and the tests dereference both instances without
        // looking.
        ASSERT_NE(SoundManager::instance, nullptr);
        ASSERT_NE(MusicManager::instance, nullptr);
    }
    engine::AudioSource& soundSource() { return *SoundManager::instance->source(); }
    World world;
};

TEST_F(AudioPlayers, OneSourceSoANewSoundCutsOffTheOneBefore) {
    // Lazer also switches looping off, so the wipe that replaces it plays once and can end.
    SoundManager::instance->Lazer();
    SoundManager::instance->Wipe();
    world.Frame();
    EXPECT_EQ(soundSource().clip()->name, "wipe");
    EXPECT_TRUE(soundSource().isPlaying());
    world.RunFor(0.5);
    EXPECT_FALSE(soundSource().isPlaying()) << "the wipe is 0.3 s long and nothing else plays";
}

TEST_F(AudioPlayers, EveryEffectCalledByNamePlaysItsClipFromTheStart) {
    // Looping starts on and is put back on after each row, so a row with loopOff is seen to clear
    // it and the others to leave it alone.
    soundSource().SetLoop(true);
    SoundManager::instance->node()->GetComponent<engine::ClipPlayer>()->Play("every-effect");
    std::vector<std::string> expected;
    for (const Effect& effect : kEffects) {
        const bool loopedBefore = soundSource().loop();
        // Read before the window, so a growth of exactly one shows that a single play fell into
        // this half second.
        const auto playsBefore = soundSource().playCount();
        world.RunFor(kEffectSpacing);
        SCOPED_TRACE(effect.operation);
        ASSERT_NE(soundSource().clip(), nullptr);
        EXPECT_EQ(soundSource().clip()->name, effect.clip);
        EXPECT_EQ(soundSource().playCount(), playsBefore + 1);
        EXPECT_EQ(soundSource().loop(), loopedBefore && !effect.loopOff);
        expected.push_back(effect.operation);
        soundSource().SetLoop(true);
    }
    EXPECT_EQ(world.Sounds(), expected) << "each is traced under its operation's name";
}

TEST_F(AudioPlayers, MutingKeepsTheSoundRunningSilently) {
    SoundManager::instance->PauseSound();
    SoundManager::instance->ToolComplete();
    // ToolComplete switches looping off, so a source still playing after 0.5 s is in its first
    // pass of the clip, not a repeat.
    world.RunFor(0.5);
    EXPECT_TRUE(soundSource().mute());
    EXPECT_TRUE(soundSource().isPlaying());
    SoundManager::instance->ResumeSound();
    EXPECT_FALSE(soundSource().mute());
    EXPECT_TRUE(soundSource().isPlaying()) << "the rest of the sound is heard";
}

TEST_F(AudioPlayers, ToolCompleteLaserAndDropSwitchLoopingOffForGood) {
    for (auto op :
         {&SoundManager::ToolComplete, &SoundManager::Lazer, &SoundManager::LiquidDropOnBactaria}) {
        // Turned on afresh for each operation; otherwise the second and third would pass on the
        // state left by the first.
        soundSource().SetLoop(true);
        (SoundManager::instance->*op)();
        EXPECT_FALSE(soundSource().loop());
        SoundManager::instance->Wipe();
        EXPECT_FALSE(soundSource().loop());
    }
}

TEST_F(AudioPlayers, StopWatchStopLeavesTheStopWatchClipSilent) {
    SoundManager::instance->StopWatch();
    world.Frame();
    // The effects share one source, so this stop silences the stop watch too; the clip stays
    // assigned.
    SoundManager::instance->ThermometerTemperatureRisingStop();
    EXPECT_EQ(soundSource().clip()->name, "stop-watch");
    EXPECT_FALSE(soundSource().isPlaying());
}

TEST_F(AudioPlayers, LaterCopiesDestroyThemselvesAndTheFirstPlayersGoOn) {
    SoundManager* sound = SoundManager::instance;
    MusicManager* music = MusicManager::instance;
    // Plain pointers kept across the scene change, valid only as long as the first players outlive
    // their scene.
    engine::AudioSource* musicSource = music->audiosource;
    ASSERT_TRUE(musicSource->isPlaying());
    const auto playsBefore = musicSource->playCount();
    music->MusicVolume = 0.1f;

    world.engine().LoadScene("b");
    world.Frame(2);

    EXPECT_EQ(SoundManager::instance, sound);
    EXPECT_EQ(MusicManager::instance, music);
    EXPECT_EQ(world.engine().FindObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_EQ(world.engine().FindObjectsOfType<MusicManager>().size(), 1u);
    EXPECT_TRUE(musicSource->isPlaying());
    EXPECT_EQ(musicSource->playCount(), playsBefore) << "the music runs on without a break";
    EXPECT_FLOAT_EQ(musicSource->volume(), 0.1f) << "a volume set on one screen holds on the next";
}

TEST_F(AudioPlayers, MusicVolumeIsAppliedAtTheEndOfEveryFrame) {
    MusicManager* music = MusicManager::instance;
    EXPECT_FLOAT_EQ(music->audiosource->volume(), 0.05f);
    music->MusicVolume = 0.02f;
    world.Frame();
    EXPECT_FLOAT_EQ(music->audiosource->volume(), 0.02f);
    // A volume set directly on the source lasts only until the end of the next frame, when
    // MusicVolume, still 0.02, is written over it.
    music->audiosource->SetVolume(1.0f);
    world.Frame();
    EXPECT_FLOAT_EQ(music->audiosource->volume(), 0.02f);
    music->PauseMusic();
    world.Frame();
    EXPECT_TRUE(music->audiosource->mute());
    EXPECT_TRUE(music->audiosource->isPlaying());
}

}  // namespace
