/*
 * Loads the treatment scene with chosen stored values and checks the state it starts in: which
 * nodes are shown, which tray tool answers a drag, and how the stored patient and sound choice are
 * taken in. Start writes the store before the scene loads, so the stored values are inputs to the
 * scene's own start steps. The checks on ads and warnings read the trace from time 0 and so
 * include what loading did.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "TreatmentWorld.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace game_tests {
namespace {

TEST(StartState, StageOneIsShownAndOnlyItsMachineFollowsTheFinger) {
    TreatmentWorld t;
    t.Start(3);

    EXPECT_TRUE(t.On("scene1"));
    for (const char* later :
         {"scene2", "scene3", "scene4", "scene5", "scene6", "scene7", "popUp", "adText"}) {
        EXPECT_FALSE(t.On(later)) << later;
    }
    EXPECT_TRUE(t.On("scene1/patients/characters[3]"));
    EXPECT_FALSE(t.On("scene1/patients/characters[0]"));
    EXPECT_TRUE(t.On("scene1/toolUse/characterToolUse[3]"));
    EXPECT_TRUE(
        t.On("scene1/handPointers/scene1charactersToolhandPointers[3]/bpMachineHints/atTray"));
    EXPECT_FALSE(t.On("scene1/handPointers/scene1charactersToolhandPointers[3]/thermometerHints"));
    EXPECT_EQ(t.SpriteOf(t.UI("backGroundImage")), "background-exam-room");
    EXPECT_EQ(t.AdCallsSince(0), std::vector<std::string>{"ShowBanner"});
    EXPECT_TRUE(t.engine().application().keepScreenAwake());

    struct TrayTool {
        const char* icon;
        bool follows;
    };
    const TrayTool tools[] = {{"bpMachineIdleAnimation", true},
                              {"thermometerIdleAnimation", false},
                              {"sthethoscopeIdleAnimation", false}};
    const engine::Vec2 away{1300, 900};
    for (const TrayTool& tool : tools) {
        engine::Node& icon = t.UI(std::string("scene1/tray/") + tool.icon);
        const engine::Vec3 before = icon.position();
        // The false leaves the finger down, so the position is read in the middle of the drag,
        // before a release could send the icon back. PointerUp then ends the drag before the next
        // tool is tried.
        t.world().DragAlong(icon, {away}, false);
        const bool followed = (icon.position().xy() - away).Length() < 1.0f;
        EXPECT_EQ(followed, tool.follows) << tool.icon;
        // A tool that follows may be off by under one unit; one that does not must be exactly
        // where it was, so even a small shift fails.
        if (!tool.follows) {
            EXPECT_EQ(icon.position(), before) << tool.icon;
        }
        t.world().PointerUp(t.world().ScreenPointOf(icon));
    }
}

TEST(StartState, TheStethoscopeWaitsWithItsDragBehaviourOff) {
    TreatmentWorld t;
    t.Start(0);
    engine::Node& stethoscope = t.UI("scene1/tray/sthethoscopeIdleAnimation");
    ASSERT_EQ(&stethoscope, t.gm().scene1->GetChild(1)->GetChild(3))
        << "the stethoscope is child 3 of the tray";
    // The behaviour is on the node but disabled, so the drag below tries a tool that has what it
    // needs to follow and still must not.
    EXPECT_FALSE(stethoscope.GetComponent<ToolDraging>()->enabled());

    const engine::Vec3 before = stethoscope.position();
    t.world().DragAlong(stethoscope, {{900, 500}}, false);
    EXPECT_EQ(stethoscope.position(), before);
    EXPECT_FALSE(t.On("scene1/toolUse/characterToolUse[0]/sthethoscopeHighlight"));
    t.world().PointerUp({900, 500});
}

struct SoundCase {
    // Empty means the key is absent, which differs from 0: Start then writes no "musicVolume" and
    // the scene plays with sound, while a stored 0 mutes it.
    std::optional<int> stored;
    bool soundOn;
};
// GoogleTest finds this by argument-dependent lookup and prints the stored value in place of the
// struct's raw bytes.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << "stored " << (c.stored ? std::to_string(*c.stored) : std::string("nothing"));
}

class StartSound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(StartSound, TheStoredChoiceSetsImageFlagAndMute) {
    TreatmentWorld t;
    t.Start(0, 0, GetParam().stored);
    const bool on = GetParam().soundOn;
    EXPECT_EQ(t.gm().SoundOn(), on);
    EXPECT_EQ(t.SpriteOf(t.UI("soundButton")), on ? "button-sound-on" : "button-sound-off");
    ASSERT_NE(SoundManager::instance, nullptr);
    ASSERT_NE(MusicManager::instance, nullptr);
    EXPECT_EQ(SoundManager::instance->source()->mute(), !on);
    EXPECT_EQ(MusicManager::instance->audiosource->mute(), !on);
    EXPECT_EQ(t.world().store().HasKey("musicVolume"), GetParam().stored.has_value())
        << "start never writes the key";
}

INSTANTIATE_TEST_SUITE_P(MusicVolume, StartSound,
                         // Nothing stored: the scene was started directly, before the first-run
                         // defaults; it plays with sound, as a first run does.
                         ::testing::Values(SoundCase{std::nullopt, true}, SoundCase{0, false},
                                           SoundCase{1, true}, SoundCase{2, false}));

// Every behaviour of the scene reads the stored patient when it starts; the warning about a value
// that is no patient comes once for the scene, however many read it.
TEST(StartState, AStoredPatientOutOfRangeIsTreatedAsPatientZeroAndSaidOnce) {
    TreatmentWorld t;
    t.Start(9);
    EXPECT_EQ(t.gm().CharacterNumber(), 0);
    EXPECT_TRUE(t.On("scene1/patients/characters[0]"));
    // The machine's contact and its pump, which start later, read it too.
    t.world().DropOnto(t.UI("scene1/tray/bpMachineIdleAnimation"),
                       t.UI("scene1/patients/characters[0]/bpMachineTarget"));
    // The machine must be up before the warnings are counted; otherwise a count of one could mean
    // merely that these later readers had not started.
    t.world().RunFor(1.0);
    ASSERT_TRUE(t.On("scene1/toolUse/characterToolUse[0]/bpMachine"));

    const auto logs = t.LogTextsSince(0);
    const auto warnings = std::count_if(logs.begin(), logs.end(), [](const std::string& line) {
        return line.find("CharacterSelected") != std::string::npos;
    });
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace game_tests
