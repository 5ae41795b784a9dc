#include <gtest/gtest.h>

#include "TreatmentWorld.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "game/ToolDraging.h"
#include "platform/engine/Engine.h"

namespace game_tests {
namespace {

TEST(StartState, OnlyTheFirstToolOfEachStageIsFreeAndStageOneIsShown) {
    TreatmentWorld t;
    t.Start(3);
    GameManager& gm = t.gm();

    struct Lock {
        const char* tool;
        bool GameManager::*flag;
        bool locked;
    };
    const Lock locks[] = {
        {"bp machine", &GameManager::bpMachineUsed, false},       {"thermometer", &GameManager::thermometerUsed, true},
        {"stethoscope", &GameManager::sthetoscopeUsed, true},     {"oxygen mask", &GameManager::oxygenMaskUsed, false},
        {"medicine", &GameManager::medicineUsed, true},           {"tourniquet", &GameManager::handTightUsed, false},
        {"wipe", &GameManager::wipeUsed, true},                   {"drip", &GameManager::dripUsed, true},
        {"drip bottle", &GameManager::dripBottelUsed, true},      {"filled bottle", &GameManager::bloodBottelUsed, true},
        {"syringe", &GameManager::syringUsed, false},             {"plate", &GameManager::plateUsed, true},
        {"laser", &GameManager::lazerUsed, false},                {"blue dropper", &GameManager::blueDropperUsed, true},
        {"green liquid", &GameManager::greenLiquidUsed, true},    {"injection", &GameManager::injectionUsed, true},
        {"cotton", &GameManager::cottonUsed, true},               {"bandage", &GameManager::bandageUsed, true},
        {"injection slider", &GameManager::injectionCantBeDrag, true},
        {"blood-test injection", &GameManager::injectionBloodTestUsed, false},
        {"drop injection", &GameManager::injectionWithButtonUsed, false},
    };
    for (const Lock& l : locks) EXPECT_EQ(gm.*l.flag, l.locked) << l.tool;

    EXPECT_TRUE(t.On("scene1"));
    for (const char* later : {"scene2", "scene3", "scene4", "scene5", "scene6", "scene7", "popUp", "adText"}) {
        EXPECT_FALSE(t.On(later)) << later;
    }
    EXPECT_TRUE(t.On("scene1/patients/characters[3]"));
    EXPECT_FALSE(t.On("scene1/patients/characters[0]"));
    EXPECT_TRUE(t.On("scene1/toolUse/characterToolUse[3]"));
    EXPECT_TRUE(t.On("scene1/handPointers/scene1charactersToolhandPointers[3]/bpMachineHints/atTray"));
    EXPECT_FALSE(t.On("scene1/handPointers/scene1charactersToolhandPointers[3]/thermometerHints"));
    EXPECT_EQ(t.SpriteOf(t.UI("backGroundImage")), "background-exam-room");
    EXPECT_EQ(t.AdCallsSince(0), std::vector<std::string>{"ShowBanner"});
    EXPECT_TRUE(t.engine().application().keepScreenAwake());
}

TEST(StartState, TheStethoscopeWaitsWithItsDragBehaviourOff) {
    TreatmentWorld t;
    t.Start(0);
    engine::Node& stethoscope = t.UI("scene1/tray/sthethoscopeIdleAnimation");
    ASSERT_EQ(&stethoscope, t.gm().scene1->GetChild(1)->GetChild(3)) << "the stethoscope is child 3 of the tray";
    EXPECT_FALSE(stethoscope.GetComponent<ToolDraging>()->enabled());

    const engine::Vec3 before = stethoscope.position();
    t.world().DragAlong(stethoscope, {{900, 500}}, false);
    EXPECT_EQ(stethoscope.position(), before);
    EXPECT_FALSE(t.On("scene1/toolUse/characterToolUse[0]/sthethoscopeHighlight"));
    t.world().PointerUp({900, 500});
}

struct SoundCase {
    std::optional<int> stored;
    bool soundOn;
};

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
    EXPECT_EQ(t.world().store().HasKey("musicVolume"), GetParam().stored.has_value()) << "start never writes the key";
}

INSTANTIATE_TEST_SUITE_P(MusicVolume, StartSound,
                         ::testing::Values(SoundCase{std::nullopt, false}, SoundCase{0, false}, SoundCase{1, true},
                                           SoundCase{2, false}));

TEST(StartState, AStoredPatientOutOfRangeIsTreatedAsPatientZero) {
    TreatmentWorld t;
    t.Start(9);
    EXPECT_EQ(t.gm().CharacterNumber(), 0);
    EXPECT_TRUE(t.On("scene1/patients/characters[0]"));
}

}  // namespace
}  // namespace game_tests
