/*
 * Runs the start-up scenes in a simulated world and checks what they do from the trace of scene
 * loads, ad operations, clips and links. A typical test loads a scene, notes the game time, acts
 * through taps, back keys or a scripted ad SDK, and then queries the trace from that time on, so
 * the order of noting and acting matters. Waits during which the game is held are measured on the
 * real clock, because game time stands still then. Each expected time allows the frame slack, as
 * events can only fall on frames.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "platform/engine/Text.h"
#include "scenes/DisplayOptions.h"
#include "screens/FPSMonitor.h"
#include "screens/GlobalObject.h"
#include "screens/LoadingManager.h"
#include "screens/PreLoadingManager.h"
#include "screens/Rating.h"
#include "services/AdsManager.h"
#include "services/BuildSettings.h"
#include "support/ConsentedAds.h"
#include "support/ScriptedAdSdk.h"
#include "support/World.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::kFrameSlack;
using testing_support::World;
using Strings = std::vector<std::string>;

// The start-up screens as a player meets them, with the screens after them as empty scenes whose
// loads the trace shows.
class StartupChain : public ::testing::Test {
  protected:
    // Runs before a test body loads its first scene, so the scenes that the start-up screens lead
    // to can be loaded without building their real contents.
    StartupChain() {
        for (const char* next : {"2-MainMenu", "4-CharacterSelection", "5-PatientDetail"})
            world.engine().RegisterScene(next, [](engine::Node&) {});
    }
    // Also covers the parameterised fixture derived from this one. A test whose timing holds still
    // fails here when an asset warning was recorded.
    void TearDown() override { EXPECT_EQ(world.AssetWarnings(), Strings{}); }

    // When the scene was loaded, from `since` on; -1 when it was not.
    double LoadedAt(const char* scene, double since = 0) {
        return world.FirstTime("scene", "name", scene, since);
    }
    // Keeps trace order and repeated loads. The scene a test loads itself is in the trace too,
    // which is why callers pass their start time plus the frame slack: only later loads are left.
    Strings ScenesLoaded(double since) {
        Strings out;
        for (const auto& e : world.Trace("scene"))
            if (e.value("t", 0.0) >= since) out.push_back(e.value("name", ""));
        return out;
    }
    // The ad controller's placements from `since` on, with the game time of each.
    std::vector<std::pair<std::string, double>> AdCalls(double since) {
        // The pairs keep trace order, so a caller can check which placement came first as well as
        // when it came.
        std::vector<std::pair<std::string, double>> out;
        for (const auto& e : world.Trace("ad"))
            if (e.value("t", 0.0) >= since) out.emplace_back(e.value("operation", ""), e["t"]);
        return out;
    }
    // Runs until the scene loads, for at most `seconds`; returns its load time.
    double RunUntilLoaded(const char* scene, double seconds) {
        // Taken before running, so an earlier load of the same scene is not mistaken for the
        // awaited one. A timeout shows only as the -1 returned, which callers must rule out before
        // they subtract times.
        const double since = world.now();
        world.RunUntil([&] { return LoadedAt(scene, since) >= 0; }, seconds);
        return LoadedAt(scene, since);
    }
    void BackKey() {
        // The key is only queued here; the frame that follows lets the game read it, so repeated
        // calls are separate presses in separate frames.
        world.engine().input().QueueBackKey();
        world.Frame();
    }

    World world;
};

TEST_F(StartupChain, RunsFromTheLogoByTimeAndTheTapButtonComesAfterSixSeconds) {
    world.LoadScene("0-Logo");
    const double logo = world.now();
    const double empty = RunUntilLoaded("0-EmptyScene", 10);
    ASSERT_GE(empty, 0);
    EXPECT_NEAR(empty - logo, 6.0, kFrameSlack);

    engine::Node& tap = world.Get("canvas/TapBttn");
    world.Frame();  // the screen starts
    EXPECT_TRUE(world.Get("canvas/StartingAnima").activeInHierarchy());
    EXPECT_GE(world.ClipAt("StartingAnim", empty), 0) << "the opening animation plays";
    // Before 6 s the button is hidden: a tap where it will be does nothing.
    for (double at : {0.5, 3.0, 5.8}) {
        SCOPED_TRACE(at);
        // The times count from the load of the scene, and RunFor takes a duration, so only the
        // remainder is run: from 0.5 to 3.0 that is about 2.5 s. Time used in between does not add
        // up over the steps.
        world.RunFor(empty + at - world.now());
        ASSERT_FALSE(tap.activeInHierarchy());
        world.Tap(tap);
    }
    // The slack skips the load of the empty scene itself; anything left would be the work of one
    // of the three early taps.
    ASSERT_THAT(ScenesLoaded(empty + kFrameSlack), IsEmpty());
    world.RunFor(empty + 6.0 + kFrameSlack - world.now());
    ASSERT_TRUE(tap.activeInHierarchy());
    EXPECT_NEAR(world.SwitchedAt(tap, true, empty) - empty, 6.0, kFrameSlack);

    // Noted before the tap, because the load it causes may carry this very time.
    const double tapped = world.now();
    world.Tap(tap);
    const double preLoading = LoadedAt("1-PreLoading", tapped);
    ASSERT_GE(preLoading, 0) << "the tap loads the pre-loading screen at once";
    EXPECT_LE(preLoading - tapped, kFrameSlack);

    const double menu = RunUntilLoaded("2-MainMenu", 15);
    ASSERT_GE(menu, 0);
    EXPECT_NEAR(menu - preLoading, 10.0, kFrameSlack);
    const auto ads = AdCalls(preLoading);
    // Guards the two indexed reads below. Later ad operations are allowed, since only the first
    // two are checked.
    ASSERT_GE(ads.size(), 2u);
    EXPECT_EQ(ads[0].first, "HideBanner");
    EXPECT_NEAR(ads[0].second, preLoading, kFrameSlack);
    EXPECT_EQ(ads[1].first, "ShowAppOpenAd");
    EXPECT_NEAR(ads[1].second - preLoading, 6.0, kFrameSlack);
}

TEST_F(StartupChain, TheAppOpenAdStopsAtItsGuardsAndTheMenuComesTenSecondsAfterPreLoading) {
    // A build with the ad SDK: the app-open request still stops at its guards, so nothing holds
    // the game and the menu follows 6 + 4 s after the pre-loading screen starts.
    ads::ScriptedAdSdk sdk;
    world.engine().services().Set<ads::AdSdk>(&sdk);
    world.LoadScene("1-PreLoading");
    const double start = world.now();
    bool held = false;
    const double menu = [&] {
        world.RunUntil(
            [&] {
                // Latched at each check, so a hold that starts and ends before the menu loads is
                // still noticed afterwards.
                held = held || world.engine().timeScale() != 1.0 ||
                       world.Get("AdsManager/loadingAdPanel").activeSelf();
                return LoadedAt("2-MainMenu", start) >= 0;
            },
            15);
        return LoadedAt("2-MainMenu", start);
    }();
    ASSERT_GE(menu, 0);
    EXPECT_NEAR(menu - start, 10.0, kFrameSlack);
    EXPECT_FALSE(held) << "no full-screen wait began";
    EXPECT_THAT(sdk.calls(), IsEmpty());
    Strings ops;
    for (const auto& [op, t] : AdCalls(start)) ops.push_back(op);
    // The list must match in full. The request does get as far as the ad controller, while the
    // empty SDK call list above shows that it went no further.
    EXPECT_THAT(ops, ElementsAre("HideBanner", "ShowAppOpenAd", "RequestAppOpenAd"));
}

// How the app-open ad that the pre-loading screen asks for ends.
enum class AppOpenEnd { ShownAndClosed, LoadFails, LoadsAfterTheWait };
// The name becomes the end of the test's name, so it must be unique and made of characters that
// GoogleTest accepts there.
struct AppOpenCase {
    const char* name;
    AppOpenEnd end;
};
// GoogleTest finds this by argument type and prints the name in messages instead of the raw bytes
// of the struct.
void PrintTo(const AppOpenCase& c, std::ostream* os) { *os << c.name; }

class PreLoadingAppOpen : public StartupChain, public ::testing::WithParamInterface<AppOpenCase> {};

// The app-open request holds the game for its 6 s wait (and while the ad is up); the menu comes 4 s
// of game time after the game runs again: after the ad has closed, or when the wait ends without
// an ad.
TEST_P(PreLoadingAppOpen, TheMenuComesFourSecondsAfterTheGameRunsAgain) {
    testing_support::ConsentedAds ads(world);
    world.LoadScene("1-PreLoading");
    const double start = world.now();
    world.Frame();
    ASSERT_TRUE(ads.AnswerStart());
    ASSERT_TRUE(world.RunUntil([&] { return ads.sdk.pendingAppOpenLoads() > 0; }, 7.0));
    const double asked = world.now();
    // From here the time scale is 0, so the game clock cannot measure the wait; the real clock
    // can.
    const double askedReal = world.engine().time().realTime;
    EXPECT_NEAR(asked - start, 6.0, kFrameSlack);
    EXPECT_EQ(world.engine().timeScale(), 0.0);
    EXPECT_TRUE(world.Get("AdsManager/loadingAdPanel").activeSelf());

    // Stays null when the load fails; the other two cases set it, at different moments.
    std::shared_ptr<ads::ScriptedAppOpenAd> ad;
    if (GetParam().end == AppOpenEnd::ShownAndClosed) {
        // The load completes at once, yet the ad is shown only when the 6 s of real time are over:
        // an early answer does not shorten the wait.
        ad = ads.sdk.CompleteAppOpenLoad();
        ASSERT_TRUE(world.RunUntil([&] { return ad->showCount() == 1; }, 7.0));
        EXPECT_NEAR(world.engine().time().realTime - askedReal, 6.0, kFrameSlack);
        // Longer than the menu's 4 s delay, so the menu would load during these frames if game
        // time were running.
        world.Frame(5 * 60);  // the player looks at the ad for 5 s
        EXPECT_LT(LoadedAt("2-MainMenu", start), 0);
        ASSERT_TRUE(ad->Close());
    } else if (GetParam().end == AppOpenEnd::LoadFails) {
        // The failure arrives early in the wait and must not release the game sooner, which the
        // check of the released time confirms.
        ASSERT_TRUE(ads.sdk.FailAppOpenLoad({3, "no fill"}));
    }
    ASSERT_TRUE(world.RunUntil([&] { return world.engine().timeScale() == 1.0; }, 7.0));
    const double released = world.engine().time().realTime;
    // With a shown ad the release also includes the time the player looked at it, so the 6 s hold
    // only for the other two cases.
    if (GetParam().end != AppOpenEnd::ShownAndClosed) {
        EXPECT_NEAR(released - askedReal, 6.0, kFrameSlack) << "the whole wait, without an ad";
    }
    // The request is left unanswered until the game runs again, which makes this load too late for
    // its wait.
    if (GetParam().end == AppOpenEnd::LoadsAfterTheWait) {
        ad = ads.sdk.CompleteAppOpenLoad();
        ASSERT_NE(ad, nullptr);
    }
    // Exact equality is possible because frames at time scale 0 add nothing to game time.
    EXPECT_EQ(world.now(), asked) << "game time stood still from the request on";

    const double menu = RunUntilLoaded("2-MainMenu", 6.0);
    ASSERT_GE(menu, 0);
    // Game time did not move during the hold, so the menu still comes at 6 + 4 = 10 s of game time
    // after the pre-loading screen started, however long the ad was up.
    EXPECT_NEAR(menu - asked, 4.0, kFrameSlack);
    EXPECT_NEAR(world.engine().time().realTime - released, 4.0, kFrameSlack);
    EXPECT_FALSE(world.Get("AdsManager/loadingAdPanel").activeSelf());
    if (GetParam().end == AppOpenEnd::LoadsAfterTheWait) {
        EXPECT_EQ(ad->showCount(), 0) << "an ad that came too late is kept, not shown";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PreLoadingAppOpen,
    ::testing::Values(AppOpenCase{"ShownAndClosed", AppOpenEnd::ShownAndClosed},
                      AppOpenCase{"LoadFails", AppOpenEnd::LoadFails},
                      AppOpenCase{"LoadsAfterTheWait", AppOpenEnd::LoadsAfterTheWait}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupChain, TheLoadingScreenFollowsTheStoredRouteOrStays) {
    struct Case {
        int loading;
        const char* to;  // nullptr: the loading screen stays
    };
    // Only 1 and 2 lead anywhere; 0, a number beyond the routes and a negative one all leave the
    // screen in place. The cases share one world, so each looks at the trace from its own start
    // only.
    for (const Case& c : {Case{1, "4-CharacterSelection"}, Case{2, "5-PatientDetail"},
                          Case{0, nullptr}, Case{7, nullptr}, Case{-1, nullptr}}) {
        SCOPED_TRACE(c.loading);
        // Stored before the scene is loaded, so that the loading screen finds this case's route
        // when it starts.
        world.store().SetInt("Loading", c.loading);
        world.store().Save();
        world.LoadScene("3-Loading");
        const double start = world.now();
        // Far beyond the 4.5 s of a real route, so a late or second load would show as well.
        world.RunFor(30);
        if (c.to) {
            EXPECT_THAT(ScenesLoaded(start + kFrameSlack), ElementsAre(c.to));
            EXPECT_NEAR(LoadedAt(c.to, start) - start, 4.5, kFrameSlack);
        } else {
            EXPECT_THAT(ScenesLoaded(start + kFrameSlack), IsEmpty());
            EXPECT_EQ(world.engine().FindObjectsOfType<LoadingManager>().size(), 1u);
        }
        EXPECT_GE(world.FirstTime("ad", "operation", "ShowBanner", start), 0);
    }
}

TEST_F(StartupChain, TheBackKeyDoesNothingOnTheStartUpScreens) {
    for (const char* scene : {"0-Logo", "0-EmptyScene", "1-PreLoading", "3-Loading"}) {
        SCOPED_TRACE(scene);
        world.LoadScene(scene);
        const double start = world.now();
        world.Frame();
        for (int i = 0; i < 5; ++i) BackKey();
        // Shorter than the quickest automatic change of these screens, 4.5 s on the loading
        // screen, so a scene load seen here could only come from the keys.
        world.RunFor(1.0);
        EXPECT_THAT(ScenesLoaded(start + kFrameSlack), IsEmpty());
        EXPECT_FALSE(world.engine().application().quitRequested());
    }
}

TEST_F(StartupChain, ThePrivacyButtonOpensThePrivacyPageAndTheScreenStays) {
    world.LoadScene("0-EmptyScene");
    world.Frame(2);
    const double start = world.now();
    world.Tap(world.Get("canvas/privacyButton"));
    Strings links;
    for (const auto& e : world.Trace("link")) links.push_back(e["url"]);
    EXPECT_THAT(links, ElementsAre(ShippedBuildSettings().links.privacyPolicyLinks[0]));
    EXPECT_GE(world.FirstTime("ad", "operation", "PrivacyPolicy", start), 0);
    world.RunFor(1.0);
    EXPECT_THAT(ScenesLoaded(start + kFrameSlack), IsEmpty());
}

TEST_F(StartupChain, TheLogoMakesEachPersistentObjectOnceAndAFreshInstallGetsItsDefaults) {
    world.LoadScene("0-Logo");
    world.Frame();
    world.ReopenStore();  // only what was saved is still there
    EXPECT_TRUE(world.store().HasKey("settingsDone110"));
    EXPECT_EQ(world.store().GetInt("CharacterSelected"), 0);
    EXPECT_EQ(world.store().GetInt("GamePlay"), 0);
    EXPECT_EQ(world.store().GetInt("musicVolume"), 1) << "a fresh install plays with sound";

    ASSERT_GE(RunUntilLoaded("0-EmptyScene", 10), 0);
    // Just past the 6 s at which the button appears; a tap before that would do nothing.
    world.RunFor(6.1);
    world.Tap(world.Get("canvas/TapBttn"));
    world.Frame(2);
    ASSERT_NE(world.engine().FindObjectOfType<PreLoadingManager>(), nullptr);

    auto& e = world.engine();
    // Three scenes have been loaded by now, so a count of 1 shows both that the object outlived
    // the changes and that no later scene added a second one.
    EXPECT_EQ(e.FindObjectsOfType<SoundManager>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<MusicManager>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<AdsManager>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<GlobalObject>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<Rating>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<FPSMonitor>().size(), 1u);
    for (auto* persistent : {SoundManager::instance->node(), AdsManager::instance->node(),
                             GlobalObject::instance->node(), Rating::instance->node()})
        EXPECT_TRUE(persistent->persistent()) << persistent->Path();
}

TEST(StartupFpsLabel, IsDrawnOnlyWhenTheProgramWasAskedToShowIt) {
    // The empty optional stands for a program that registered no display options at all, which
    // must act like false.
    for (std::optional<bool> showFps :
         {std::optional<bool>{}, std::optional<bool>{false}, std::optional<bool>{true}}) {
        SCOPED_TRACE(showFps ? (*showFps ? "shown" : "not shown") : "no display options");
        // A new world for each case, so options registered for one cannot reach the next.
        World world;
        scenes::DisplayOptions options;
        if (showFps) {
            options.showFps = *showFps;
            world.engine().services().Set<scenes::DisplayOptions>(&options);
        }
        world.LoadScene("0-Logo");
        world.Frame(3);
        auto* monitor = world.engine().FindObjectOfType<FPSMonitor>();
        ASSERT_NE(monitor, nullptr);
        EXPECT_EQ(monitor->FPSTXT->node()->activeInHierarchy(), showFps.value_or(false));
        EXPECT_GT(monitor->deltatime, 0.0f) << "the display measures either way";
        // This test does not use the fixture, so it makes the asset check itself.
        EXPECT_EQ(world.AssetWarnings(), Strings{});
    }
}

}  // namespace
