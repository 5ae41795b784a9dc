/*
 * Starts the patient detail screen on its own and checks which card, complaint and pictures it
 * shows, which sounds it plays, what it saves and which scene each control opens. DetailWorld
 * writes the patient, the route and the sound value to the store and saves them before it loads
 * the scene, because the screen takes them up as it starts. The tests then tap nodes or queue the
 * back key, let frames pass, and read the outcome from the nodes, the manager, the trace or the
 * reopened store. Reopening the store tells a saved value from one that is only in memory.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/store/KeyValueStore.h"
#include "screens/PatientDetailManager.h"
#include "support/MessagePictures.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

using testing_support::World;
using Strings = std::vector<std::string>;

// The complaints are compared word for word. Patient 1 has the medicine on every route tested; the
// others have the infection when GamePlay is 0 and the blood group when it is 1 or 5.
const std::string kMedicine =
    "Patient is not feeling well, Please check the patient and give her the medicine.";
const std::string kInfection = "Please collect blood sample to find blood infection.";
const std::string kBloodGroup = "Patient wants to know blood group, find blood group.";

// The complaints in pictures: a check-up and the medicine then the injection; a blood sample for
// the microscope then the injection; a blood sample for the tubes then the injection.
const Strings kMedicinePicture = {"tool-stethoscope", "tool-medicine", "tool-injection"};
// This picture and the next differ only in the middle step, the microscope or the test tube, so
// that is what tells the two routes apart.
const Strings kInfectionPicture = {"tool-syringe", "microscope", "tool-injection"};
const Strings kBloodGroupPicture = {"tool-syringe", "test-tube-A", "tool-injection"};

// The detail screen started on its own for a stored patient and route.
class DetailWorld {
  public:
    // Without a patient the key is not written at all, which is a different case from a stored
    // number that is no patient. Loading is set to 2 so that a test can see the screen bring it to
    // 0.
    explicit DetailWorld(std::optional<int> patient, int gamePlay = 0, int musicVolume = 1) {
        if (patient) world.store().SetInt("CharacterSelected", *patient);
        world.store().SetInt("GamePlay", gamePlay);
        world.store().SetInt("musicVolume", musicVolume);
        world.store().SetInt("Loading", 2);
        world.store().Save();
        world.LoadScene("5-PatientDetail");
        world.Frame();
    }

    PatientDetailManager& manager() {
        return *world.Get("PatientDetailManager").GetComponent<PatientDetailManager>();
    }
    std::string Complaint(int p) {
        return world.Get("canvas/characters[" + std::to_string(p) + "]/complaint")
            .GetComponent<engine::Text>()
            ->text();
    }
    // Returns every card that is active, not just the first, so two cards shown at once fail the
    // comparison with a single patient.
    std::vector<int> CardsOnShow() {
        std::vector<int> on;
        for (int p = 0; p < kPatients; ++p) {
            if (world.Get("canvas/characters[" + std::to_string(p) + "]").activeInHierarchy())
                on.push_back(p);
        }
        return on;
    }
    // A button without an image or a sprite gives an empty name, which fails a comparison instead
    // of crashing the test.
    std::string SoundImage() {
        auto* image = world.Get("canvas/soundButton").GetComponent<engine::Image>();
        return image && image->sprite() ? image->sprite()->name : std::string();
    }
    // Every scene asked for since the screen opened, whether it exists yet or not.
    Strings ScenesAskedFor() {
        Strings names;
        for (const auto& e : world.Trace()) {
            if (e.value("ev", "") == "scene" && e.value("name", "") != "5-PatientDetail")
                names.push_back(e.value("name", ""));
            const std::string text = e.value("text", "");
            const std::string missing = "no scene named '";
            // Finding the text at position 0 means the line starts with it. What follows, less the
            // closing quote, is the name: "no scene named '6-MainGame'" has 27 characters, and
            // taking off 16 and 1 leaves the 10 of "6-MainGame".
            if (e.value("ev", "") == "log" && text.rfind(missing, 0) == 0)
                names.push_back(text.substr(missing.size(), text.size() - missing.size() - 1));
        }
        return names;
    }
    void OpenPanel() {
        world.Tap(world.Get("canvas/setting"));
        world.RunFor(0.4);  // the sound and home buttons have slid out
    }

    World world;
};

TEST(PatientDetail, EachPatientsCardShowsTheComplaintOfItsRoute) {
    // 5 is a route other than 0 and 1, and it is expected to show the same complaint as 1.
    for (int gamePlay : {0, 1, 5}) {
        for (int p = 0; p < kPatients; ++p) {
            SCOPED_TRACE("patient " + std::to_string(p) + ", GamePlay " + std::to_string(gamePlay));
            DetailWorld d(p, gamePlay);  // every card's contract is walked at the start
            EXPECT_EQ(d.CardsOnShow(), std::vector<int>{p});
            const std::string& expected =
                p == 1 ? kMedicine : (gamePlay == 0 ? kInfection : kBloodGroup);
            EXPECT_EQ(d.Complaint(p), expected);
            // The same in pictures for a child who cannot read: the treatment's steps, under the
            // words and clear of every control.
            const engine::Node& card = d.world.Get("canvas/characters[" + std::to_string(p) + "]");
            EXPECT_EQ(testing_support::PictureShown(card),
                      p == 1 ? kMedicinePicture
                             : (gamePlay == 0 ? kInfectionPicture : kBloodGroupPicture));
            EXPECT_EQ(testing_support::PictureFaults(d.world.engine(),
                                                     testing_support::PictureCard(card), card),
                      "");
            EXPECT_EQ(d.manager().characterNumber, p);
            EXPECT_EQ(d.manager().gamePlay, gamePlay);
            // Loading was stored as 2 before the start, so reading 0 from the reopened store shows
            // that the screen both changed and saved it.
            d.world.ReopenStore();
            EXPECT_EQ(d.world.store().GetInt("Loading"), 0) << "written and saved at the start";
            EXPECT_EQ(d.world.SoundCount("PatientDetail"), 1);
            EXPECT_FALSE(d.world.Get("canvas/LOADING").activeInHierarchy());
            EXPECT_TRUE(d.world.AssetWarnings().empty());
        }
    }
}

TEST(PatientDetail, AStoredNumberThatIsNoPatientShowsTheFirstPatient) {
    // The three cases are no stored number, the number that stands for no patient, and a negative
    // one. All fall back to card 0, and with route 1 that card shows the blood group.
    for (std::optional<int> stored :
         {std::optional<int>{}, std::optional<int>{kNoPatient}, std::optional<int>{-1}}) {
        DetailWorld d(stored, 1);
        EXPECT_EQ(d.CardsOnShow(), std::vector<int>{0});
        EXPECT_EQ(d.Complaint(0), kBloodGroup);
        EXPECT_TRUE(d.world.AssetWarnings().empty());
    }
}

TEST(PatientDetail, TheGreetingTypesItselfOutAndLeavesTheComplaintAlone) {
    DetailWorld d(1, 0);
    const std::string greeting = "Meet your patient!";
    EXPECT_EQ(d.world.Get("canvas/greeting").GetComponent<engine::Text>()->text(), "")
        << "the typewriter starts from an empty label";
    // One letter appears every tenth of a second, so the 18 characters need 1.8 seconds; the extra
    // 0.05 is half a step, enough for the last letter to be out.
    d.world.RunFor(0.1 * static_cast<double>(greeting.size()) + 0.05);
    EXPECT_EQ(d.world.Get("canvas/greeting").GetComponent<engine::Text>()->text(), greeting);
    EXPECT_EQ(d.Complaint(1), kMedicine);
}

// A control a player uses, the scene it opens and the click it makes.
struct Way {
    const char* name;
    void (*prepare)(DetailWorld&);  // may be null
    void (*use)(DetailWorld&);
    const char* scene;
    const char* sound;
};
// GoogleTest finds this by its argument and names the control in its messages instead of printing
// the struct's bytes.
void PrintTo(const Way& c, std::ostream* os) { *os << c.name; }
const Way kWays[] = {
    {"backKey", nullptr,
     [](DetailWorld& d) {
         d.world.engine().input().QueueBackKey();
         d.world.Frame(2);
     },
     "4-CharacterSelection", "SmallButtonSoundClip"},
    {"home", [](DetailWorld& d) { d.OpenPanel(); },
     [](DetailWorld& d) {
         d.world.Tap(d.world.Get("canvas/homeButton"));
         d.world.Frame(2);
     },
     "2-MainMenu", "SmallButtonSoundClip"},
    {"next", nullptr,
     [](DetailWorld& d) {
         d.world.Tap(d.world.Get("canvas/nextButton"));
         d.world.Frame(2);
     },
     "6-MainGame", "PlaySoundClip"},
};

class PatientDetailWay : public ::testing::TestWithParam<Way> {};

TEST_P(PatientDetailWay, OpensItsSceneWithItsClick) {
    const Way& way = GetParam();
    DetailWorld d(3, 0);
    if (way.prepare) way.prepare(d);
    // Taken after the preparation, because opening the panel for the home button plays the same
    // click. Counting from here leaves only the click of the control under test.
    const double before = d.world.now();
    way.use(d);
    // The list must hold this one scene and nothing else, so a control that asks twice also fails.
    EXPECT_EQ(d.ScenesAskedFor(), Strings{way.scene});
    EXPECT_EQ(d.world.SoundCount(way.sound, before), 1);
    EXPECT_TRUE(d.world.AssetWarnings().empty());
}

// The name becomes part of the test's name, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Controls, PatientDetailWay, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PatientDetail, TheSettingsButtonSlidesTheSoundAndHomeButtonsOutAndBackIn) {
    DetailWorld d(0);
    // Drops what the start of the screen traced, so that the clips and sounds below come from the
    // two taps alone.
    d.world.engine().trace().Clear();
    d.OpenPanel();
    EXPECT_TRUE(d.manager().settings.settingPressed);
    d.world.Tap(d.world.Get("canvas/setting"));
    EXPECT_FALSE(d.manager().settings.settingPressed);
    // The settings button plays the same clip both ways, while the other two play one clip going
    // out and another coming back, so the order of the names matters.
    EXPECT_EQ(d.world.ClipsOn("canvas/setting"), (Strings{"SettingPressAnim", "SettingPressAnim"}));
    EXPECT_EQ(d.world.ClipsOn("canvas/soundButton"), (Strings{"SoundDownAnim", "SoundUpAnim"}));
    EXPECT_EQ(d.world.ClipsOn("canvas/homeButton"), (Strings{"HomeDownAnim", "HomeUpAnim"}));
    EXPECT_EQ(d.world.Sounds(), (Strings{"SmallButtonSoundClip", "SmallButtonSoundClip"}));
    EXPECT_TRUE(d.world.AssetWarnings().empty());
}

TEST(PatientDetail, TheSoundButtonTurnsSoundOffAndOnAndKeepsTheChoice) {
    DetailWorld d(0, 0, 1);
    EXPECT_EQ(d.SoundImage(), "button-sound-on");
    d.OpenPanel();
    // Each tap: the image, the flag, both players' mute and the saved value agree.
    for (bool on : {false, true}) {
        d.world.Tap(d.world.Get("canvas/soundButton"));
        EXPECT_EQ(d.manager().settings.sound, on);
        EXPECT_EQ(d.SoundImage(), on ? "button-sound-on" : "button-sound-off");
        EXPECT_EQ(SoundManager::instance->source()->mute(), !on);
        EXPECT_EQ(MusicManager::instance->audiosource->mute(), !on);
        // The store is reopened after each tap, so the choice has to be saved at once and not when
        // the screen closes.
        d.world.ReopenStore();
        EXPECT_EQ(d.world.store().GetInt("musicVolume"), on ? 1 : 0);
    }
}

TEST(PatientDetail, AStoredSoundValueOtherThanOneStartsMuted) {
    // Only 1 means sound on. The 2 shows that other values above zero are muted too, and that the
    // manager keeps the number as it was stored.
    for (int stored : {0, 2}) {
        DetailWorld d(4, 0, stored);
        EXPECT_FALSE(d.manager().settings.sound);
        EXPECT_EQ(d.manager().settings.musicValueInStore, stored);
        EXPECT_EQ(d.SoundImage(), "button-sound-off");
        EXPECT_TRUE(SoundManager::instance->source()->mute());
        EXPECT_TRUE(MusicManager::instance->audiosource->mute());
    }
}

}  // namespace
