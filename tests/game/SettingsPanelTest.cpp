/*
 * Runs the treatment scene and taps the settings button and the buttons that slide out with it,
 * then reads the outcome from the game manager, the live nodes and audio sources, and the trace of
 * clips and sounds. Choices that must last are also read after ReopenStore, so a value set but not
 * saved fails. The uncovered buttons are tapped after the panel has been opened and 0.4 s has run.
 * The last two tests start a fresh world per setting and compare the run with the choice against
 * the run without it.
 */
#include <gtest/gtest.h>

#include "TreatmentWorld.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Text.h"

namespace game_tests {
namespace {

using Strings = std::vector<std::string>;

TEST(SettingsPanel, TheSettingsButtonSlidesTheSoundAndHomeButtonsOutAndBackIn) {
    TreatmentWorld t;
    t.Start(0);
    t.engine().trace().Clear();
    t.world().Tap(t.UI("setting"));
    EXPECT_TRUE(t.gm().SettingPressed());
    t.world().RunFor(0.4);
    t.world().Tap(t.UI("setting"));
    EXPECT_FALSE(t.gm().SettingPressed());

    // The settings button plays the same clip for both taps; the direction shows in the other two
    // buttons, whose Down clip belongs to opening and Up clip to closing.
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
    // A stored 2 starts muted just as 0 does. The toggle then works from the on/off state and not
    // from the number: off becomes on, and 1 replaces the 2.
    t.Start(0, 0, 2);
    EXPECT_FALSE(t.gm().SoundOn());
    t.world().Tap(t.UI("setting"));
    t.world().RunFor(0.4);
    t.world().Tap(t.UI("soundButton"));
    EXPECT_TRUE(t.gm().SoundOn());
    t.world().ReopenStore();
    EXPECT_EQ(t.world().store().GetInt("musicVolume"), 1);
}

// The parent's choices beside the sound button: one tap moves a choice on, and the button says
// what it is now.
class ParentChoices : public ::testing::Test {
  protected:
    // The settings button is a toggle, so this opens the panel only when it is closed; on an open
    // panel the same tap would slide the buttons away.
    void OpenPanel() {
        t.world().Tap(t.UI("setting"));
        t.world().RunFor(0.4);
    }
    void ClosePanel() {
        t.world().Tap(t.UI("setting"));
        t.world().RunFor(0.4);
    }
    // The choice buttons are children of the sound button and so come out with it. The key
    // "musicLevel" leads to "canvas/soundButton/musicLevelButton", and the same key names the
    // stored value.
    engine::Node& Button(const std::string& key) { return t.UI("soundButton/" + key + "Button"); }
    std::string Label(const std::string& key) {
        return Button(key).GetComponent<engine::Text>()->text();
    }
    void TapTimes(const std::string& key, int times) {
        for (int i = 0; i < times; ++i) t.world().Tap(Button(key));
    }
    TreatmentWorld t;
};

TEST_F(ParentChoices, EachChoiceMovesOnAtATapIsAppliedAndKeptOverARestart) {
    t.Start(0, 0, 1);
    OpenPanel();
    // Two taps take the music from 100% to 50% and four take the effects from 100% to 0%, which
    // fits steps of 25%. The stored numbers agree with quarters of full volume: 2 for 50%, 0 for
    // 0%.
    struct Case {
        const char* key;
        const char* fresh;  // the label of a fresh install
        int taps;
        const char* label;
        int stored;
    };
    const Case cases[] = {{"musicLevel", "Music 100%", 2, "Music 50%", 2},
                          {"effectsLevel", "Effects 100%", 4, "Effects 0%", 0},
                          {"reducedMotion", "Motion: on", 1, "Motion: still", 1},
                          {"gameSpeed", "Pace: normal", 1, "Pace: quick", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(Button(c.key).activeInHierarchy()) << "out with the sound button";
        EXPECT_EQ(Label(c.key), c.fresh);
        TapTimes(c.key, c.taps);
        EXPECT_EQ(Label(c.key), c.label);
    }
    t.world().Frame(2);
    // The chosen level scales the manager's own MusicVolume and does not replace it, so 50% is
    // half of that value, whatever it is.
    EXPECT_FLOAT_EQ(MusicManager::instance->audiosource->volume(),
                    MusicManager::instance->MusicVolume * 0.5f);
    EXPECT_FLOAT_EQ(SoundManager::instance->source()->volume(), 0.0f);
    // The sound button still mutes both, whatever their volumes.
    t.world().Tap(t.UI("soundButton"));
    EXPECT_TRUE(SoundManager::instance->source()->mute());
    EXPECT_TRUE(MusicManager::instance->audiosource->mute());
    t.world().Tap(t.UI("soundButton"));

    // A restart: the store read again from disk, the screen built again.
    t.world().ReopenStore();
    for (const Case& c : cases) EXPECT_EQ(t.world().store().GetInt(c.key), c.stored) << c.key;
    // The scene is loaded directly because Start would first write its own values to the store.
    // Button looks its node up by path at each call, so the labels read below are those of the new
    // nodes.
    t.world().LoadScene("6-MainGame");
    t.world().Frame(2);
    for (const Case& c : cases) EXPECT_EQ(Label(c.key), c.label) << c.key;
    // Round the list: full volume again after the quietest.
    OpenPanel();
    TapTimes("effectsLevel", 1);
    EXPECT_EQ(Label("effectsLevel"), "Effects 100%");
}

// With reduced motion the hint hand and the drop highlight's pulse stand still where they are,
// still shown; without, they move.
TEST_F(ParentChoices, ReducedMotionHoldsTheHintHandAndThePulseStillButShown) {
    // Both passes make the same measurements. The full-motion pass proves that they do notice
    // movement; without it the reduced pass could succeed on a hint that never moves at all.
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
        TreatmentWorld w;
        w.Start(0);
        if (reduced) {
            w.world().Tap(w.UI("setting"));
            w.world().RunFor(0.4);
            w.world().Tap(w.UI("soundButton/reducedMotionButton"));
            w.world().Tap(w.UI("setting"));
        }
        w.world().RunFor(0.5);
        engine::Node& hint =
            w.UI("scene1/handPointers/scene1charactersToolhandPointers[0]/bpMachineHints/atTray");
        ASSERT_TRUE(hint.activeInHierarchy());
        // Every node of the hint, where it stands now and over the next second.
        std::vector<engine::Node*> nodes;
        // A lambda cannot name itself, so it is passed in as self to recurse. The walk puts a node
        // before its children, and before[i] below stays paired with nodes[i].
        auto collect = [&nodes](auto& self, engine::Node* n) -> void {
            nodes.push_back(n);
            for (int i = 0; i < n->childCount(); ++i) self(self, n->GetChild(i));
        };
        collect(collect, &hint);
        std::vector<engine::Vec3> before;
        for (engine::Node* n : nodes) before.push_back(n->position());
        bool moved = false;
        // Positions are compared after each of the 60 frames, and one difference is enough, so a
        // hand that is back where it began by the last frame still counts as moved.
        for (int frame = 0; frame < 60; ++frame) {
            w.world().Frame();
            ASSERT_TRUE(hint.activeInHierarchy()) << "the hint stays shown";
            for (std::size_t i = 0; i < nodes.size(); ++i)
                moved = moved || !(nodes[i]->position() == before[i]);
        }
        EXPECT_EQ(moved, !reduced);

        // The drop highlight of a tool picked up pulses, or, held still, keeps its size.
        w.world().Tap(w.UI("scene1/tray/bpMachineIdleAnimation"));
        engine::Node& highlight = w.UI("scene1/toolUse/characterToolUse[0]/bpMachineHighlight");
        w.world().Frame(2);
        ASSERT_TRUE(highlight.activeInHierarchy());
        const engine::Vec3 size = highlight.localScale();
        bool pulsed = false;
        for (int frame = 0; frame < 30; ++frame) {
            w.world().Frame();
            pulsed = pulsed || !(highlight.localScale() == size);
        }
        EXPECT_TRUE(highlight.activeInHierarchy());
        EXPECT_EQ(pulsed, !reduced);
    }
}

// The quick pace halves the waits between stages: after OK the pop-up goes in half the time.
TEST_F(ParentChoices, TheQuickPaceHalvesTheWaitBetweenStages) {
    double took[2] = {0, 0};
    for (int quick = 0; quick < 2; ++quick) {
        TreatmentWorld w;
        w.Start(0);
        if (quick) {
            w.world().Tap(w.UI("setting"));
            w.world().RunFor(0.4);
            w.world().Tap(w.UI("soundButton/gameSpeedButton"));
            w.world().Tap(w.UI("setting"));
            w.world().RunFor(0.4);
        }
        w.PlayStageAndPressOk();
        // The clock starts once the tap on OK has been delivered and moves in whole frames, hence
        // the tolerance of 0.05 s, three frames at 60 a second. The 5 s limit ends the loop if the
        // pop-up stays up, and the expectations then fail.
        const double from = w.world().now();
        while (w.gm().popUp->activeInHierarchy() && w.world().now() - from < 5.0) w.world().Frame();
        took[quick] = w.world().now() - from;
    }
    EXPECT_NEAR(took[0], 1.0, 0.05) << took[1];
    EXPECT_NEAR(took[1], 0.5, 0.05);
}

}  // namespace
}  // namespace game_tests
