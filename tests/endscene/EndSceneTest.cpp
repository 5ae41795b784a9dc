#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "screens/EndSceneManager.h"
#include "services/AdsManager.h"
#include "support/ConsentedAds.h"
#include "support/MessagePictures.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

using testing_support::kFrameSlack;
using testing_support::World;
using Strings = std::vector<std::string>;

constexpr const char* kScene = "7-EndScene";

// The end screen started directly, as the treatment's last pop-up leaves it: the patient just
// treated in the store and sound on. The main menu is an empty scene whose load the trace shows;
// the detail screen is the real one unless a test asks for an empty one.
class EndScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        world.engine().RegisterScene("2-MainMenu", [](engine::Node&) {});
        world.store().SetInt("musicVolume", 1);
        world.store().Save();
    }
    void TearDown() override { EXPECT_EQ(world.AssetWarnings(), Strings{}); }

    // Opens the screen for `patient` (nothing stored when empty) and runs its start step; the
    // trace then holds only what the screen did. Returns the game time of the start step.
    double Open(std::optional<int> patient, int musicVolume = 1) {
        if (patient) world.store().SetInt("CharacterSelected", *patient);
        world.store().SetInt("musicVolume", musicVolume);
        world.store().Save();
        world.engine().trace().Clear();
        world.LoadScene(kScene);
        world.Frame();
        return world.SoundAt("GoodJob");
    }
    engine::Node& Node(const std::string& path) { return world.Get("canvas/" + path); }
    engine::Node& NextButton() { return Node("nextbutton"); }
    engine::Node& Notice() { return Node("adscomingpanel"); }
    std::vector<int> CardsOnShow() {
        std::vector<int> on;
        for (int p = 0; p < kPatients; ++p)
            if (Node("characters[" + std::to_string(p) + "]").activeSelf()) on.push_back(p);
        return on;
    }
    bool WaitForNextButton(double seconds = 4.0) {
        return world.RunUntil([&] { return NextButton().activeInHierarchy(); }, seconds);
    }
    void OpenPanel() {
        world.Tap(Node("setting"));
        world.RunFor(0.4);  // the sound and home buttons have slid out
    }
    Strings AdCalls() {
        Strings out;
        for (const auto& e : world.Trace("ad")) out.push_back(e.value("operation", ""));
        return out;
    }
    Strings ScenesLoaded() {
        Strings out;
        for (const auto& e : world.Trace("scene"))
            if (e.value("name", "") != kScene) out.push_back(e.value("name", ""));
        return out;
    }
    std::vector<double> ErrorLines(const std::string& text) {
        return world.TimesOf("log", {{"level", "error"}, {"text", text}});
    }
    std::string SoundImage() {
        auto* image = Node("soundButton").GetComponent<engine::Image>();
        return image && image->sprite() ? image->sprite()->name : std::string();
    }

    World world;
};

TEST_F(EndScreen, ThePatientsCardShowsAndTheNextButtonComesThreeSecondsInWithoutAnAd) {
    for (int p = 0; p < kPatients; ++p) {
        SCOPED_TRACE(p);
        const double start = Open(p);
        ASSERT_GE(start, 0) << "GoodJob is played as the screen starts";
        EXPECT_EQ(CardsOnShow(), std::vector<int>{p});
        EXPECT_FALSE(NextButton().activeSelf());
        EXPECT_FALSE(Node("LOADING").activeSelf());
        EXPECT_EQ(AdCalls(), Strings{"ShowBanner"});

        world.RunFor(2.9);
        EXPECT_FALSE(NextButton().activeSelf()) << "hidden while the ad step is to come";
        ASSERT_TRUE(WaitForNextButton(0.5));
        // "Feels better" in a picture: a heart on the card, clear of every control and the words.
        const engine::Node& card = Node("characters[" + std::to_string(p) + "]");
        EXPECT_EQ(testing_support::PictureFaults(world.engine(), card.FindChild("heart"), card),
                  "");
        EXPECT_NEAR(world.SwitchedAt(NextButton(), true) - start, 3.0, kFrameSlack);
        EXPECT_NEAR(world.FirstTime("ad", "operation", "ShowInterstitial") - start, 2.0,
                    kFrameSlack)
            << "the interstitial is offered 2 s in; with none ready it does nothing";
        EXPECT_EQ(world.FirstSwitchedAt(Notice(), true), -1) << "no ad is coming: no notice";
        const auto tag = ErrorLines("Show_Ad_On_Level_Complete");
        ASSERT_EQ(tag.size(), 1u);
        EXPECT_NEAR(tag[0] - start, 3.0, kFrameSlack);
        EXPECT_EQ(AdCalls(), (Strings{"ShowBanner", "ShowInterstitial"}));
    }
}

TEST_F(EndScreen, AStoredNumberThatIsNoPatientShowsTheFirstPatientWithOneErrorLine) {
    struct Case {
        std::optional<int> stored;  // empty: no key, which reads as patient 0
        int errorLines;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{kNoPatient, 1}, Case{-1, 1}, Case{100, 1}}) {
        SCOPED_TRACE(c.stored.value_or(-100));
        if (c.stored) {
            world.store().SetInt("CharacterSelected", *c.stored);
        } else {
            world.store().DeleteKey("CharacterSelected");
        }
        Open(std::nullopt);
        EXPECT_EQ(CardsOnShow(), std::vector<int>{0});
        EXPECT_EQ(world.Get("EndSceneManager").GetComponent<EndSceneManager>()->characterNumber, 0);
        int lines = 0;
        for (const auto& e : world.Trace("log"))
            lines += e.value("level", "") == "error" &&
                     e.value("text", "").find("CharacterSelected") != std::string::npos;
        EXPECT_EQ(lines, c.errorLines);
    }
}

// With an interstitial loaded and showable when the ad step comes, the notice is switched on and
// off in that one step, the ad is shown, and the next button comes a second of game time after
// the ad has closed, however long it was on screen.
TEST_F(EndScreen, AReadyInterstitialIsShownAndTheNextButtonComesASecondAfterItCloses) {
    testing_support::ConsentedAds ads(world);
    const double start = Open(2);
    const auto ad = ads.FillFirstInterstitial();
    ASSERT_NE(ad, nullptr);
    ASSERT_NE(AdsManager::instance, nullptr);
    ASSERT_TRUE(AdsManager::instance->AdIsReady());

    ASSERT_TRUE(world.RunUntil([&] { return ad->showCount() == 1; }, 4.0));
    const double on = world.FirstSwitchedAt(Notice(), true);
    EXPECT_NEAR(on - start, 2.0, kFrameSlack);
    EXPECT_EQ(world.SwitchedAt(Notice(), false), on) << "the notice goes in the same step";
    EXPECT_FALSE(Notice().activeSelf());

    const double shown = world.now();
    world.RunFor(5.0);  // the ad stays on screen; the game stands still behind it
    EXPECT_EQ(world.now(), shown);
    EXPECT_FALSE(NextButton().activeSelf());
    EXPECT_TRUE(ErrorLines("Show_Ad_On_Level_Complete").empty());
    const double closed = world.now();
    const double closedReal = world.engine().time().realTime;
    ASSERT_TRUE(ad->Close());
    ASSERT_TRUE(WaitForNextButton(2.0));
    EXPECT_NEAR(world.SwitchedAt(NextButton(), true) - closed, 1.0, kFrameSlack);
    EXPECT_NEAR(world.engine().time().realTime - closedReal, 1.0, kFrameSlack);
    EXPECT_EQ(ErrorLines("Show_Ad_On_Level_Complete").size(), 1u);
    EXPECT_EQ(world.engine().timeScale(), 1.0);
}

struct Successor {
    int treated;
    int next;
};
void PrintTo(const Successor& c, std::ostream* os) {
    *os << "patient " << c.treated << " treated, " << c.next << " next";
}

class EndScreenNextPatient : public EndScreen, public ::testing::WithParamInterface<Successor> {};

// The choice is saved before the detail screen starts (an empty detail scene here, which writes
// nothing), so it survives the app being killed on the way.
TEST_P(EndScreenNextPatient, StoresAndSavesTheNextPatientAndOpensTheDetailScreen) {
    const Successor& c = GetParam();
    world.engine().RegisterScene("5-PatientDetail", [](engine::Node&) {});
    Open(c.treated);
    ASSERT_TRUE(WaitForNextButton());
    const double tap = world.now();
    world.Tap(NextButton());
    world.Frame(2);
    EXPECT_EQ(ScenesLoaded(), Strings{"5-PatientDetail"});
    EXPECT_EQ(world.SoundCount("SelectCharacter", tap), 1);
    world.ReopenStore();
    EXPECT_EQ(world.store().GetInt("CharacterSelected"), c.next);
}

INSTANTIATE_TEST_SUITE_P(Patients, EndScreenNextPatient,
                         ::testing::Values(Successor{0, 1}, Successor{3, 4},
                                           Successor{kLastPatient - 1, kLastPatient},
                                           Successor{kLastPatient, 0}),
                         [](const auto& info) {
                             return "after" + std::to_string(info.param.treated);
                         });

TEST_F(EndScreen, TheNextPatientsDetailScreenShowsTheirCard) {
    Open(kLastPatient);
    ASSERT_TRUE(WaitForNextButton());
    world.Tap(NextButton());
    world.Frame(2);
    ASSERT_EQ(world.engine().activeSceneName(), "5-PatientDetail");
    EXPECT_TRUE(world.Get("canvas/characters[0]").activeSelf());
    EXPECT_FALSE(world.Get("canvas/characters[" + std::to_string(kLastPatient) + "]").activeSelf());
}

TEST_F(EndScreen, OnlyPatientOneGigglesASecondAfterThePraise) {
    for (int p = 0; p < kPatients; ++p) {
        SCOPED_TRACE(p);
        const double start = Open(p);
        world.RunFor(3.5);
        if (p == 1) {
            EXPECT_EQ(world.Sounds(), (Strings{"GoodJob", "ChildGiggle"}));
            EXPECT_NEAR(world.SoundAt("ChildGiggle") - start, 1.0, kFrameSlack);
        } else {
            EXPECT_EQ(world.Sounds(), Strings{"GoodJob"});
        }
    }
}

TEST_F(EndScreen, TheBackKeyDoesNothing) {
    Open(3);
    for (double wait : {0.5, 3.0}) {  // while the ad step is to come, and once the button is up
        world.RunFor(wait);
        world.engine().input().QueueBackKey();
        world.Frame(2);
    }
    ASSERT_TRUE(NextButton().activeSelf());
    EXPECT_EQ(ScenesLoaded(), Strings{});
    EXPECT_EQ(world.Sounds(), Strings{"GoodJob"});
}

TEST_F(EndScreen, HomeLeadsToTheMainMenuBeforeAndAfterTheNextButtonComes) {
    for (double wait : {0.0, 3.5}) {
        SCOPED_TRACE(wait);
        Open(4);
        world.RunFor(wait);
        OpenPanel();
        const double at = world.now();
        world.Tap(Node("homeButton"));
        world.Frame();
        EXPECT_EQ(ScenesLoaded(), Strings{"2-MainMenu"});
        EXPECT_EQ(world.SoundCount("SmallButtonSoundClip", at), 1);
    }
}

TEST_F(EndScreen, TheSettingsPanelAndSoundToggleAreWiredHere) {
    Open(0, 0);
    EXPECT_EQ(SoundImage(), "button-sound-off") << "a stored 0 opens muted";
    EXPECT_TRUE(SoundManager::instance->source()->mute());
    OpenPanel();
    world.Tap(Node("soundButton"));
    EXPECT_EQ(SoundImage(), "button-sound-on");
    EXPECT_FALSE(MusicManager::instance->audiosource->mute());
    world.Tap(Node("setting"));
    EXPECT_EQ(world.ClipsOn("canvas/soundButton"), (Strings{"SoundDownAnim", "SoundUpAnim"}));
    EXPECT_EQ(world.ClipsOn("canvas/homeButton"), (Strings{"HomeDownAnim", "HomeUpAnim"}));
    world.ReopenStore();
    EXPECT_EQ(world.store().GetInt("musicVolume"), 1);
}

}  // namespace
