/*
 * Plays the main menu by taps, back key presses and simulated time, then checks which nodes show
 * and what the engine trace recorded. The fixture puts settings, analytics and a recording link
 * opener in place before the scene loads, since the menu is built against them. Most tests note
 * the world's time, act, and ask the trace only for events from that time on, so what loading left
 * behind does not count. The two pop-ups that ask before opening a page share one set of
 * parameterized tests. Each test ends by requiring that no asset warnings were raised.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Image.h"
#include "platform/store/SqliteStore.h"
#include "scenes/ArtCatalogue.h"
#include "screens/MainMenuManager.h"
#include "screens/Rating.h"
#include "services/BuildSettings.h"
#include "support/RecordingOpener.h"
#include "support/World.h"

namespace {

using testing_support::kFrameSlack;
using testing_support::RecordingOpener;
using testing_support::World;
using Strings = std::vector<std::string>;

constexpr const char* kMenu = "2-MainMenu";
constexpr const char* kPlayPlacement = "Send_Ad_Request_On_Play_Button";
// Both the selected store in the settings and the index into the link tables of the ask cases, so
// the expected link is the one the menu should pick.
constexpr int kStore = 3;

// The main menu started directly, as `--scene 2-MainMenu` does, with analytics on the device, the
// build settings of one publisher account and a link opener that records.
class Menu : public ::testing::Test {
  protected:
    // Analytics takes the trace and the data directory of the world, so the world must stay
    // declared before it: members are initialized in declaration order. The services get pointers
    // to fixture members, not to temporaries.
    Menu() : analytics(world.engine().trace(), world.dataDir()) {
        settings.selectStore = kStore;
        world.engine().services().Set<BuildSettings>(&settings);
        world.engine().services().Set<analytics::Analytics>(&analytics);
        world.engine().application().SetLinkOpener(&opener);
    }
    // Sound starts switched on and saved, so the sound test has a known 1 to turn into 0 and back.
    void SetUp() override {
        world.store().SetInt("musicVolume", 1);
        world.store().Save();
        Open();
    }
    void TearDown() override { EXPECT_EQ(world.AssetWarnings(), Strings{}); }

    // Also called in the middle of a test to build the menu a second time in the same world, as a
    // return to it would.
    void Open() {
        world.LoadScene(kMenu);
        world.Frame(2);
    }
    // Looked up on each call, so it finds the current menu's manager after Open() has loaded the
    // scene again.
    MainMenuManager& manager() {
        return *world.Get("MainMenuManager").GetComponent<MainMenuManager>();
    }
    engine::Node& UI(const std::string& path) { return world.Get("canvas/" + path); }
    bool Shown(const std::string& path) { return UI(path).activeInHierarchy(); }
    void BackKey() {
        world.engine().input().QueueBackKey();
        world.Frame();
    }
    // Operations in trace order. The bound is inclusive, so an event stamped with the very time
    // noted before a tap still counts; an entry without a time reads as 0 and is dropped for a
    // later start.
    Strings AdCalls(double since = 0) {
        Strings out;
        for (const auto& e : world.Trace("ad"))
            if (e.value("t", 0.0) >= since) out.push_back(e.value("operation", ""));
        return out;
    }
    Strings ScenesLoaded(double since = 0) {
        Strings out;
        for (const auto& e : world.Trace("scene"))
            if (e.value("t", 0.0) >= since) out.push_back(e.value("name", ""));
        return out;
    }
    // The default path fits the patient selection too, which the sound test relies on after
    // leaving the menu.
    std::string SoundImage(const std::string& path = "canvas/soundButton") {
        return world.Get(path).GetComponent<engine::Image>()->sprite()->name;
    }
    // The settings button is a toggle, so call this only with the panel closed; a freshly opened
    // menu has it closed.
    void OpenPanel() {
        world.Tap(UI("setting"));
        world.RunFor(0.4);  // the sound button has slid out
    }

    World world;
    BuildSettings settings = ShippedBuildSettings();
    analytics::JsonLinesAnalytics analytics;
    RecordingOpener opener;
};

TEST_F(Menu, PlayKeepsTheLoadingRouteThenAsksForAnAdAndOpensThePatientSelection) {
    // What the store file holds when the next screen is built, read through a store of its own.
    int loadingOnDisk = -1;
    // This builder runs while the next scene is being built, so it sees what was on disk at that
    // moment. If the scene never loads, the value stays -1 and the check below fails.
    world.engine().RegisterScene("4-CharacterSelection", [&](engine::Node&) {
        loadingOnDisk = store::SqliteStore::Open(world.dataDir())->GetInt("Loading");
    });
    const double tap = world.now();
    world.Tap(UI("playButton"));
    world.Frame();

    EXPECT_EQ(loadingOnDisk, 1) << "stored and saved before the patient selection loads";
    EXPECT_EQ(ScenesLoaded(tap), Strings{"4-CharacterSelection"});
    EXPECT_EQ(world.SoundCount("PlaySoundClip", tap), 1);
    EXPECT_EQ(AdCalls(tap), Strings{"RequestInterstitial"});
    EXPECT_EQ(world.Count("analytics", "event", kPlayPlacement), 1);
    EXPECT_GE(world.FirstTime("log", "text", kPlayPlacement, tap), 0) << "and the same log line";
}

TEST_F(Menu, TheBackKeyOpensTheQuitPopUpAndASecondPressClosesItHalfASecondLater) {
    EXPECT_FALSE(Shown("popUp"));
    EXPECT_FALSE(Shown("quit"));
    const double open = world.now();
    BackKey();
    EXPECT_TRUE(Shown("popUp"));
    EXPECT_TRUE(Shown("quit/container/yesButton"));
    EXPECT_TRUE(Shown("quit/container/noButton"));
    EXPECT_TRUE(manager().quitPopUp);
    EXPECT_EQ(world.ClipsOn("canvas/quit/container"), Strings{"PopUpOpenAnim"});
    EXPECT_EQ(AdCalls(open), Strings{"HideBanner"});

    // The gap sets the second press apart from the first, so the half second below is measured
    // from the close and not from the opening.
    world.RunFor(0.2);
    const double close = world.now();
    BackKey();
    // The clip list covers the node's whole trace, so the opening clip stands in it before the
    // closing one.
    EXPECT_EQ(world.ClipsOn("canvas/quit/container"), (Strings{"PopUpOpenAnim", "PopUpCloseAnim"}));
    EXPECT_TRUE(manager().quitPopUp) << "still open while the close clip plays";
    world.RunFor(0.7);
    EXPECT_FALSE(Shown("popUp"));
    EXPECT_FALSE(Shown("quit"));
    EXPECT_FALSE(manager().quitPopUp);
    EXPECT_NEAR(world.SwitchedAt(UI("popUp"), false) - close, 0.5, kFrameSlack);
    const auto banner = world.TimesOf("ad", {{"operation", "ShowBanner"}}, close);
    ASSERT_EQ(banner.size(), 1u);
    EXPECT_NEAR(banner[0] - close, 0.5, kFrameSlack);
    EXPECT_EQ(world.SoundCount("SmallButtonSoundClip", open), 2);
    EXPECT_EQ(ScenesLoaded(open), Strings{}) << "the menu stays";

    BackKey();  // and the menu's back key opens it again
    EXPECT_TRUE(Shown("quit"));
}

// The first close would end 0.5 s after its press, about 0.2 s after the third press, which comes
// some 0.3 s in. Expecting the pop-up to go 0.5 s after the third press therefore tells a
// restarted close from one that ran on.
TEST_F(Menu, APressDuringTheCloseOnlyStartsTheCloseOver) {
    BackKey();
    world.RunFor(0.2);
    BackKey();
    world.RunFor(0.3);
    const double again = world.now();
    BackKey();
    EXPECT_EQ(world.ClipsOn("canvas/quit/container"),
              (Strings{"PopUpOpenAnim", "PopUpCloseAnim", "PopUpCloseAnim"}));
    world.RunFor(0.8);
    EXPECT_FALSE(Shown("quit"));
    EXPECT_NEAR(world.FirstSwitchedAt(UI("quit"), false, again) - again, 0.5, kFrameSlack)
        << "the pop-up goes when the restarted clip ends";
    // Going back 0.35 s reaches just before the first close press, so this spans both closes: the
    // banner returns once, not once per press.
    EXPECT_EQ(world.TimesOf("ad", {{"operation", "ShowBanner"}}, again - 0.35).size(), 1u);
    EXPECT_EQ(world.TimesOf("ad", {{"operation", "HideBanner"}}).size(), 1u) << "opened once";
}

TEST_F(Menu, YesQuitsTheAppAndNoClosesThePopUp) {
    BackKey();
    world.Tap(UI("quit/container/noButton"));
    // Longer than the half-second close, so the pop-up is gone before the back key is pressed
    // again.
    world.RunFor(0.6);
    EXPECT_FALSE(Shown("quit"));
    EXPECT_FALSE(world.engine().application().quitRequested());

    BackKey();
    // Counted after the back key's own click, so the difference is the click of the yes button
    // alone.
    const int clicks = world.SoundCount("SmallButtonSoundClip");
    world.Tap(UI("quit/container/yesButton"));
    EXPECT_TRUE(world.engine().application().quitRequested());
    EXPECT_EQ(world.SoundCount("SmallButtonSoundClip"), clicks + 1);
}

// A page behind a pop-up that asks first.
struct AskCase {
    const char* name;
    const char* button;
    const char* popUp;
    const char* prefix;  // of the pop-up's yes and close buttons
    const char* sound;
    // A function, because the settings exist only once the fixture is built; the test passes its
    // own copy in.
    std::string (*link)(const BuildSettings&);
};
const AskCase kAskCases[] = {
    {"privacy", "privacyButton", "PRIVACYPOPUP", "privacy", "ButtonSoundClip",
     [](const BuildSettings& s) { return s.links.privacyPolicyLinks[kStore]; }},
    {"moreGames", "moreGamesButton", "MORGAMESPOPUP", "moreGames", "SmallButtonSoundClip",
     [](const BuildSettings& s) { return s.links.developerPageLinks[kStore]; }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of AskCase;
// failures then name the case instead of dumping its bytes.
void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because Menu already derives from Test;
// TestWithParam would bring in a second Test base.
class MenuAsks : public Menu, public ::testing::WithParamInterface<AskCase> {
  protected:
    // A failed ASSERT_TRUE returns from this helper only, and it needs the void return type.
    void Ask() {
        const double at = world.now();
        world.Tap(UI(GetParam().button));
        ASSERT_TRUE(Shown(GetParam().popUp));
        EXPECT_EQ(world.SoundCount(GetParam().sound, at), 1);
    }
    // For the privacy case, "YesButton" gives canvas/PRIVACYPOPUP/panel/privacyYesButton.
    void Press(const char* which) {
        world.Tap(UI(std::string(GetParam().popUp) + "/panel/" + GetParam().prefix + which));
    }
};

TEST_P(MenuAsks, YesOpensThePageOfTheSettingsAndHidesThePopUp) {
    const double at = world.now();
    Ask();
    Press("YesButton");
    // Comparing the whole list also shows that the page was opened exactly once.
    EXPECT_EQ(opener.opened, Strings{GetParam().link(settings)});
    EXPECT_FALSE(Shown(GetParam().popUp));
    EXPECT_EQ(ScenesLoaded(at), Strings{}) << "the menu stays";
}

TEST_P(MenuAsks, CloseHidesThePopUpAndOpensNothing) {
    Ask();
    Press("CloseButton");
    EXPECT_FALSE(Shown(GetParam().popUp));
    EXPECT_EQ(opener.opened, Strings{});
    EXPECT_TRUE(world.Trace("link").empty());
}

TEST_P(MenuAsks, TheBackdropKeepsTouchesFromTheMenuUnderIt) {
    Ask();
    world.Tap(UI("playButton"));
    world.Frame();
    // A play tap that got through would sound this clip, as the first test shows, so silence means
    // the backdrop took the touch.
    EXPECT_EQ(world.SoundCount("PlaySoundClip"), 0);
    EXPECT_TRUE(Shown(GetParam().popUp));
}

// The back key closes the pop-up and asks nothing: the quit pop-up comes only over a bare menu.
TEST_P(MenuAsks, TheBackKeyClosesThePopUpAndOnlyTheNextOneAsksAboutQuitting) {
    Ask();
    BackKey();
    EXPECT_FALSE(Shown(GetParam().popUp));
    EXPECT_FALSE(Shown("quit"));
    EXPECT_EQ(opener.opened, Strings{});
    BackKey();
    EXPECT_TRUE(Shown("quit"));
}

// The case name ends the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Pages, MenuAsks, ::testing::ValuesIn(kAskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Menu, RateUsOpensThePersistentRatingDialogOverTheMenu) {
    // The pointer is kept across the second load to show that the very same dialog survives it.
    Rating* dialog = Rating::instance;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->node()->persistent());
    Open();  // the menu again: its copy of the dialog gives way to the one that lives on
    EXPECT_EQ(Rating::instance, dialog);
    const double at = world.now();
    world.Tap(UI("rateUsButton"));
    EXPECT_EQ(world.SoundCount("ButtonSoundClip", at), 1);
    EXPECT_TRUE(dialog->rateUs->activeInHierarchy());
    EXPECT_TRUE(Shown("playButton")) << "the menu stays under it";
    EXPECT_EQ(ScenesLoaded(at), Strings{});
}

TEST_F(Menu, TheOpenRatingDialogKeepsTouchesFromTheMenuUnderIt) {
    world.Tap(UI("rateUsButton"));
    ASSERT_TRUE(Rating::instance->rateUs->activeInHierarchy());
    // The corner's settings button lies outside the dialog's panel, under its dim.
    const double at = world.now();
    world.Tap(UI("setting"));
    world.Frame();
    // The settings button plays this clip when it is reached, so a count of 0 means the dim kept
    // the tap.
    EXPECT_EQ(world.SoundCount("SmallButtonSoundClip", at), 0);
}

// "Not now" by the back key, whether or not a star was tapped; no quit question after it.
TEST_F(Menu, TheBackKeyClosesTheRatingDialogAndOnlyTheNextOneAsksAboutQuitting) {
    // Both rounds run on one menu: the second can only open the dialog if the back key really
    // closed it in the first. Tapping a star must not open a link by itself.
    for (bool starTapped : {false, true}) {
        SCOPED_TRACE(starTapped ? "after a star" : "at once");
        world.Tap(UI("rateUsButton"));
        ASSERT_TRUE(Rating::instance->isOpen());
        if (starTapped) world.Tap(*Rating::instance->Stars[3]);
        BackKey();
        EXPECT_FALSE(Rating::instance->isOpen());
        EXPECT_FALSE(Shown("quit"));
        EXPECT_FALSE(Shown("popUp"));
        EXPECT_EQ(opener.opened, Strings{});
    }
    BackKey();
    EXPECT_TRUE(Shown("quit"));
}

TEST_F(Menu, TheSettingsButtonSlidesOnlyTheSoundButtonOutAndBackIn) {
    EXPECT_EQ(world.Find("canvas/homeButton"), nullptr);
    // The clip and sound checks below take no start time, so the trace is emptied of what loading
    // the menu left in it.
    world.engine().trace().Clear();
    OpenPanel();
    EXPECT_TRUE(manager().settings.settingPressed);
    world.Tap(UI("setting"));
    EXPECT_FALSE(manager().settings.settingPressed);
    EXPECT_EQ(world.ClipsOn("canvas/setting"), (Strings{"SettingPressAnim", "SettingPressAnim"}));
    EXPECT_EQ(world.ClipsOn("canvas/soundButton"), (Strings{"SoundDownAnim", "SoundCloseAnim"}));
    EXPECT_EQ(world.ClipCount("HomeDownAnim") + world.ClipCount("HomeUpAnim"), 0);
    EXPECT_EQ(world.Sounds(), (Strings{"SmallButtonSoundClip", "SmallButtonSoundClip"}));
}

TEST_F(Menu, SoundTurnedOffOnTheMenuHoldsOnThePatientSelectionAndAfterARestart) {
    OpenPanel();
    world.Tap(UI("soundButton"));
    EXPECT_FALSE(manager().settings.sound);
    EXPECT_EQ(SoundImage(), "button-sound-off");

    world.Tap(UI("playButton"));
    world.Frame(3);
    ASSERT_NE(world.Find("CharaceterSelectionManager"), nullptr);
    EXPECT_EQ(SoundImage(), "button-sound-off");
    EXPECT_TRUE(SoundManager::instance->source()->mute());
    EXPECT_TRUE(MusicManager::instance->audiosource->mute());

    // Stands for the restart: the menu opened next must get the muted state from what was saved,
    // not from values held in memory.
    world.ReopenStore();
    Open();
    EXPECT_FALSE(manager().settings.sound);
    EXPECT_EQ(manager().settings.musicValueInStore, 0);
    EXPECT_EQ(SoundImage(), "button-sound-off");
    OpenPanel();
    world.Tap(UI("soundButton"));
    EXPECT_FALSE(SoundManager::instance->source()->mute());
    // Reopening once more shows that switching the sound back on was saved too.
    world.ReopenStore();
    EXPECT_EQ(world.store().GetInt("musicVolume"), 1);
}

}  // namespace
