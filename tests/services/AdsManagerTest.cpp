/*
 * Drives the ad controller in a scripted world and checks what it asks of the ad SDK and what the
 * player sees. The fixture registers the services, loads the controller's scene and lets the
 * analytics check finish; a test then calls the controller or raises app-state changes, answers as
 * the SDK would, and advances frames between checks. Results are read from the SDK's call list,
 * the trace, the breadcrumb and event files, the panels and the time scale. The last group answers
 * after the controller is gone and expects nothing to follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/JsonLinesCrashLog.h"
#include "platform/consent/ConsentSdk.h"
#include "services/AdsManager.h"
#include "services/JsonLines.h"
#include "services/RemoteConfigLoader.h"
#include "support/HeldAnalytics.h"
#include "support/ScriptedAdSdk.h"
#include "support/World.h"

namespace {

using services_tests::FieldOfLines;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing_support::World;

// Turns seconds into frame counts, so a test can let a wait pass by running frames while the time
// scale is 0.
constexpr int kFramesPerSecond = 60;

// The controller as a scene places it: its panels and banner backdrop are its children.
void BuildControllerScene(engine::Node& root) {
    engine::Node* node = root.AddChild("AdsManager");
    engine::Node* loading = node->AddChild("loadingAdPanel");
    engine::Node* noAd = node->AddChild("noAdAvailablePanel");
    engine::Node* backdrop = node->AddChild("BannerBackImage");
    // The panels start switched off, so a panel found active in a test was switched on after the
    // scene was built.
    for (engine::Node* panel : {loading, noAd, backdrop}) panel->SetActive(false);
    auto* controller = node->AddComponent<AdsManager>();
    controller->RC = node->AddChild("RC")->AddComponent<RemoteConfigLoader>();
    // Each format gets its own unit id. The SDK's call list carries the id, so a check such as
    // "CreateBannerView banner-unit" also tells which format made the request.
    controller->adBannerID = "banner-unit";
    controller->adInterstitialID1 = "interstitial-unit";
    controller->adRewardedID = "rewarded-unit";
    controller->adAppOpenAdID = "app-open-unit";
    controller->adBannerMRECID = "mrec-unit";
    controller->loadingAdPanel = loading;
    controller->noAdAvailablePanel = noAd;
    controller->BannerBackImage = backdrop;
}

// Lists the placement calls in the order they were traced. They are traced even when a guard stops
// the call, so this list can be longer than the SDK's own.
std::vector<std::string> AdOperations(const World& world) {
    std::vector<std::string> out;
    for (const auto& e : world.Trace("ad")) out.push_back(e["operation"]);
    return out;
}

// A world with the controller's scene loaded and started, the scripted ad SDK, and the real
// analytics and crash-log services writing into the world's data folder.
class AdsManagerTest : public ::testing::Test {
  protected:
    // The services are registered before the scene is loaded, so the controller finds them from
    // its first step. The order of the frames matters as well: one frame starts the controller,
    // the wait lets the analytics check finish, and one more frame handles its answer before the
    // test body begins.
    AdsManagerTest() {
        auto& services = world.engine().services();
        services.Set<ads::AdSdk>(&sdk);
        services.Set<analytics::Analytics>(&analytics);
        services.Set<analytics::CrashLog>(&crashLog);
        world.engine().RegisterScene("controller", BuildControllerScene);
        world.LoadScene("controller");
        world.Frame();
        // The check's answer starts the remote configuration, which stores its defaults.
        analytics.WaitForPendingChecks();
        world.Frame();
    }

    // Dereferences the static instance, which is null once the controller's node has been
    // destroyed. Tests that destroy it must use AdsManager::instance from then on.
    AdsManager& controller() { return *AdsManager::instance; }
    engine::Node& loadingPanel() { return world.Get("AdsManager/loadingAdPanel"); }
    engine::Node& backdrop() { return world.Get("AdsManager/BannerBackImage"); }
    // Reads the breadcrumbs back from the crash log's file, so a test sees what was really written
    // and in which order.
    std::vector<std::string> breadcrumbs() {
        return FieldOfLines(crashLog.filePath(), "breadcrumb");
    }
    std::vector<std::string> analyticsEvents() {
        return FieldOfLines(analytics.filePath(), "event");
    }

    // The SDK answers with one ready adapter; the first banner and interstitial requests follow.
    void InitializeAdsReady() {
        // The assertion below leaves only this helper when it fails, not the calling test, which
        // goes on with ads that were never initialised.
        controller().InitializeAds();
        ASSERT_TRUE(
            sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready)));
        // Long enough for both first requests: the banner is out by 0.15 s and the interstitial by
        // 0.25 s. Tests that count requests therefore start with one of each.
        world.RunFor(0.25);
    }
    // Answers the interstitial request made during initialisation, so the controller holds a
    // loaded ad and no interstitial load is pending. A caller that asks for another load would
    // find the ready one kept.
    std::shared_ptr<ads::ScriptedInterstitialAd> LoadInterstitial() {
        InitializeAdsReady();
        return sdk.CompleteInterstitialLoad();
    }
    // Counts frames rather than game time, which stands still during a full-screen wait. Adding
    // 0.5 rounds to the nearest frame, so that a product a hair below a whole number loses no
    // frame: 2.9 s is 174 frames.
    void RealSeconds(double seconds) {
        world.Frame(static_cast<int>(seconds * kFramesPerSecond + 0.5));
    }

    // The world comes first because the initialisers of analytics and crashLog take its trace and
    // data folder, and members are built in the order they are declared.
    World world;
    ads::ScriptedAdSdk sdk;
    analytics::JsonLinesAnalytics analytics{world.engine().trace(), world.dataDir()};
    analytics::JsonLinesCrashLog crashLog{world.dataDir()};
};

// --- Single instance -------------------------------------------------------------------------

TEST(AdsManagerInstanceTest, FirstControllerPersistsAndLaterCopiesDestroyThemselves) {
    {
        // The inner block ends the world before the last check, which looks at the static instance
        // after everything in the world has been destroyed.
        World world;
        world.engine().RegisterScene("controller", BuildControllerScene);
        world.LoadScene("controller");
        AdsManager* first = AdsManager::instance;
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->node()->persistent());

        // The same scene is loaded again, which builds a second controller beside the persistent
        // first one. The frame after it lets the copy's destruction take effect before the
        // controllers are counted.
        world.LoadScene("controller");
        world.Frame();
        EXPECT_EQ(AdsManager::instance, first);
        EXPECT_EQ(world.engine().FindObjectsOfType<AdsManager>().size(), 1u);
        EXPECT_TRUE(world.engine().application().keepScreenAwake());
    }
    EXPECT_EQ(AdsManager::instance, nullptr)
        << "the controller's destroy step leaves no dangling instance";
}

// --- Guards before the ad SDK is initialised ----------------------------------------------------

TEST_F(AdsManagerTest, EveryPlacementStopsAtItsGuardBeforeTheAdsAreInitialised) {
    // Nothing has called InitializeAds yet, so each call here must end at its own guard.
    controller().ShowBanner();
    EXPECT_TRUE(controller().isBannerShowing) << "the wish is kept for a banner that loads later";
    controller().RequestInterstitial();
    controller().ShowInterstitial();
    EXPECT_FALSE(controller().AdIsReady());
    // Two seconds of frames, twice the wait before an interstitial is shown. A wait started by
    // mistake would have reached the SDK by now.
    world.Frame(2 * kFramesPerSecond);
    controller().HideBanner();

    EXPECT_THAT(sdk.calls(), IsEmpty());
    EXPECT_FALSE(controller().isBannerShowing);
    EXPECT_FALSE(backdrop().activeSelf());
    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    // The calls are traced although the SDK saw none of them, so tracing comes before the guard.
    // AdIsReady only answers a question and leaves no entry.
    EXPECT_THAT(AdOperations(world),
                ElementsAre("ShowBanner", "RequestInterstitial", "ShowInterstitial", "HideBanner"));
    EXPECT_THAT(breadcrumbs(), IsEmpty());
}

TEST_F(AdsManagerTest, NoReadyAdapterRequestsNothingUntilALaterInitialisationSucceeds) {
    // An initialisation that ends without a ready adapter leaves isAdsInitialized false. That
    // keeps the request guards closed and lets a later InitializeAds reach the SDK again.
    controller().InitializeAds();
    sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::NotReady));
    // Far longer than the 0.25 s in which a ready initialisation sends its first requests, so a
    // merely delayed request would show up here.
    world.RunFor(15.0);
    controller().RequestInterstitial();
    EXPECT_THAT(sdk.calls(), ElementsAre("Initialize"));
    EXPECT_FALSE(controller().isAdsInitialized);

    controller().InitializeAds();
    sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready));
    world.RunFor(0.25);
    // "Initialize" appears twice, once for each attempt, and the requests follow only the second
    // one.
    EXPECT_THAT(sdk.calls(), ElementsAre("Initialize", "Initialize", "CreateBannerView banner-unit",
                                         "LoadInterstitialAd interstitial-unit"));
}

TEST_F(AdsManagerTest, InitialisationSetsTheSdkOptionsAndRequestsTheBannerBeforeTheInterstitial) {
    controller().InitializeAds();
    // Both options are already set while the initialisation is still unanswered.
    EXPECT_TRUE(sdk.pauseOnIosFullScreen());
    EXPECT_TRUE(sdk.eventsOnMainThread());
    sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready));

    // The two requests are staggered: 0.15 s after the answer only the banner has been requested,
    // and at 0.25 s the interstitial is pending too. Changing either delay in the controller moves
    // these two checkpoints.
    world.RunFor(0.15);
    EXPECT_THAT(sdk.calls(), ElementsAre("Initialize", "CreateBannerView banner-unit"));
    EXPECT_EQ(sdk.lastBannerView()->size(), ads::AdSize::Banner());
    EXPECT_EQ(sdk.lastBannerView()->position(), ads::AdPosition::Bottom);
    world.RunFor(0.1);
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 1u);

    // This call comes after a successful initialisation, so it must not leave a new one pending in
    // the SDK.
    controller().InitializeAds();
    EXPECT_EQ(sdk.pendingInitializations(), 0u) << "the SDK is initialised once";
}

// --- Interstitial ----------------------------------------------------------------------------

TEST_F(AdsManagerTest, ShownInterstitialHoldsGameTimeBehindTheLoadingPanelUntilItCloses) {
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    ASSERT_TRUE(controller().AdIsReady());
    // Taken before the wait begins. With a time scale of 0 each frame adds nothing to the clock,
    // so an exact comparison of the two values holds later.
    const double gameTime = world.now();

    controller().ShowInterstitial();
    EXPECT_TRUE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 0.0);
    // The two steps straddle the 1 s wait: nothing is shown at 0.5 s, and the ad is shown once by
    // 1.1 s.
    RealSeconds(0.5);
    EXPECT_EQ(ad->showCount(), 0) << "the ad comes 1 s after the loading panel";
    RealSeconds(0.6);
    EXPECT_EQ(ad->showCount(), 1);
    EXPECT_FALSE(controller().showAppOpenAd);
    RealSeconds(5.0);
    EXPECT_EQ(world.now(), gameTime) << "game time stands still while the ad is on screen";

    // Closing does all of this at once, without another frame: the panel goes, time runs, and the
    // controller lets go of the ad and destroys it.
    ASSERT_TRUE(ad->Close());
    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    EXPECT_EQ(controller().interstitial, nullptr);
    EXPECT_TRUE(ad->destroyed());

    // Straddles the 3 s pause after a full-screen ad: at 2.9 s app-open ads are still held back,
    // at 3.1 s they are allowed.
    RealSeconds(2.9);
    EXPECT_FALSE(controller().showAppOpenAd) << "no app-open ad right after another full-screen ad";
    RealSeconds(0.2);
    EXPECT_TRUE(controller().showAppOpenAd);
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 0u) << "the next interstitial waits for a placement";
    // The full list in file order, beginning with the banner request from initialisation. The
    // texts must match the controller's letter for letter, including the three n's in the first
    // one.
    EXPECT_THAT(
        breadcrumbs(),
        ElementsAre("Bannner ad request for load", "Request For load Ad Interstitial",
                    "Interstitial ad loaded", "Show Interstitial", "Interstitial ad close"));
}

// The values index the name tables in Name, so a new format or path must be added at the same
// place in both.
enum class Format { Interstitial, Rewarded, AppOpen };
enum class Path { ShownAndClosed, FailsToShow, NotLoadedInTime, LoadError, SwitchedOff, NoAds };

// One way for a full-screen request to end, together with what the player and the crash log see of
// it. The expected values differ by format, which is why they stand in the table and not in the
// test.
struct WaitEnding {
    Format format;
    Path path;
    bool noAdPanel;              // the no-ad panel shows for 1.5 s once the wait has ended
    const char* lastBreadcrumb;  // nullptr: no full-screen breadcrumb is written
};
// Joins the two names, so Rewarded with FailsToShow gives "RewardedFailsToShow". The result also
// serves as the test's name, so it must stay unique and made of letters, digits or underscores.
std::string Name(const WaitEnding& e) {
    static const char* const formats[] = {"Interstitial", "Rewarded", "AppOpen"};
    static const char* const paths[] = {"ShownAndClosed", "FailsToShow", "NotLoadedInTime",
                                        "LoadError",      "SwitchedOff", "NoAds"};
    return std::string(formats[static_cast<int>(e.format)]) + paths[static_cast<int>(e.path)];
}
void PrintTo(const WaitEnding& ending, std::ostream* os) { *os << Name(ending); }

// AdsManagerTest is a plain fixture, so the parameter is added through WithParamInterface. The
// world is therefore set up just as for the other controller tests.
class FullScreenWaitEndTest : public AdsManagerTest,
                              public ::testing::WithParamInterface<WaitEnding> {
  protected:
    engine::Node& noAdPanel() { return world.Get("AdsManager/noAdAvailablePanel"); }

    // Asks for the case's ad as its placement or the app state would.
    void Ask() {
        switch (GetParam().format) {
            case Format::Interstitial:
                controller().ShowInterstitial();
                break;
            case Format::Rewarded:
                // Neither this request nor the app-open one needs an ad loaded beforehand: each
                // asks for a load and starts its wait in the same step.
                controller().FetchAndCheckRewardedAd("coins");
                break;
            case Format::AppOpen:
                // The return to the foreground is what asks for the ad. The change to the
                // background before it completes the round trip of a player leaving the app and
                // coming back.
                sdk.appStateNotifier().Notify(ads::AppState::Background);
                sdk.appStateNotifier().Notify(ads::AppState::Foreground);
                break;
        }
    }
    // The rewarded or app-open load answers during the wait: with an ad, or with no fill.
    void AnswerLoad(bool fill) {
        // Only the rewarded and app-open cases come here. An interstitial's load is answered
        // before the wait, so anything that is not rewarded is taken as app-open.
        const bool rewardedFormat = GetParam().format == Format::Rewarded;
        if (fill && rewardedFormat) rewarded = sdk.CompleteRewardedLoad();
        if (fill && !rewardedFormat) appOpen = sdk.CompleteAppOpenLoad();
        // With a fill, the answer counts when an ad came back; without one, when the SDK had a
        // pending load to fail. Either way a request that was never sent is reported here and not
        // as a puzzling failure later.
        const bool answered = fill             ? rewarded || appOpen
                              : rewardedFormat ? sdk.FailRewardedLoad({3, "no fill"})
                                               : sdk.FailAppOpenLoad({3, "no fill"});
        ASSERT_TRUE(answered) << "no load was pending";
    }
    // Real seconds from the request to the moment the ad is shown.
    double WaitLength() const {
        // These lengths mirror the controller's waits. If one changes there, it must change here
        // too, or the test will look at the ad too early or too late.
        const Format f = GetParam().format;
        return f == Format::Interstitial ? 1.0 : f == Format::Rewarded ? 7.5 : 6.0;
    }
    // Runs `f` on the ad that was shown; false when none was.
    template <typename F>
    bool OnShown(F f) {
        // A case loads an ad of one format at most, so at most one of the three pointers is set.
        // The count must be exactly 1: an ad shown twice is treated like one never shown, and the
        // calling assertion fails.
        if (interstitial && interstitial->showCount() == 1) return f(*interstitial);
        if (rewarded && rewarded->showCount() == 1) return f(*rewarded);
        if (appOpen && appOpen->showCount() == 1) return f(*appOpen);
        return false;
    }

    // These stay null unless the case's load was filled, and OnShown relies on that to find the
    // right ad. They also keep the ad usable after the controller has dropped it.
    std::shared_ptr<ads::ScriptedInterstitialAd> interstitial;
    std::shared_ptr<ads::ScriptedRewardedAd> rewarded;
    std::shared_ptr<ads::ScriptedAppOpenAd> appOpen;
};

// Whatever way a full-screen wait ends, the loading panel goes, game time runs again and, 3 s
// later, app-open ads are allowed.
TEST_P(FullScreenWaitEndTest, EndsTheWaitAndPermitsAppOpenAdsThreeSecondsLater) {
    const WaitEnding& c = GetParam();
    const bool interstitialFormat = c.format == Format::Interstitial;
    // Switched off and without initialisation, the request stops before the SDK, so there is no
    // load to answer and no wait to sit through.
    const bool reachesTheSdk = c.path != Path::SwitchedOff && c.path != Path::NoAds;
    const bool showsAd = c.path == Path::ShownAndClosed || c.path == Path::FailsToShow;
    if (c.path == Path::SwitchedOff) {
        // The switch is stored as text, and UpdatedRemoteKeys makes the controller read it. This
        // happens before initialisation, so an interstitial that is switched off is not requested
        // at start either.
        world.store().SetString(interstitialFormat             ? "show_interstitial_ad"
                                : c.format == Format::Rewarded ? "show_rewarded_ad"
                                                               : "show_appopen_ad",
                                "false");
        controller().UpdatedRemoteKeys();
    }
    if (c.path != Path::NoAds) InitializeAdsReady();
    // An interstitial is shown only once loaded: its load answers before the placement asks.
    if (interstitialFormat && reachesTheSdk) {
        if (c.path == Path::LoadError) {
            ASSERT_TRUE(sdk.FailInterstitialLoad({3, "no fill"}));
        } else {
            // The NotLoadedInTime case also takes a loaded ad here. Without one ShowInterstitial
            // would start no wait, so that case makes the ad unshowable once the wait has begun.
            ASSERT_TRUE(interstitial = sdk.CompleteInterstitialLoad());
        }
    }

    // An interstitial whose load failed is the one case that reaches the SDK but starts no wait,
    // because ShowInterstitial needs a loaded ad before it brings up the panel.
    const bool waits = reachesTheSdk && !(interstitialFormat && c.path == Path::LoadError);
    Ask();
    EXPECT_EQ(loadingPanel().activeSelf(), waits);
    EXPECT_EQ(world.engine().timeScale(), waits ? 0.0 : 1.0);
    if (waits) {
        double waited = 0.0;
        // Half a second in, the load is answered, with an ad when the path shows one and with an
        // error for LoadError. NotLoadedInTime leaves it pending to the end of the wait. An early
        // answer does not shorten the wait.
        if (!interstitialFormat && c.path != Path::NotLoadedInTime) {
            RealSeconds(0.5);
            waited = 0.5;
            AnswerLoad(showsAd);
        }
        // The ad was ready when the wait began and is not when it ends, so the end of the wait has
        // nothing to show.
        if (interstitialFormat && c.path == Path::NotLoadedInTime) interstitial->SetShowable(false);
        // Runs to 0.1 s past the end of the wait. A rewarded ad answered at 0.5 s needs 7.5 - 0.5
        // + 0.1 = 7.1 s more, and an interstitial, with nothing waited so far, needs 1.1 s.
        RealSeconds(WaitLength() - waited + 0.1);
    }
    if (showsAd) {
        // The lambda does nothing but return true, so this asks only whether some ad was shown
        // exactly once.
        ASSERT_TRUE(OnShown([](auto&) { return true; })) << "shown at the end of the wait";
        EXPECT_TRUE(loadingPanel().activeSelf());
        EXPECT_EQ(world.engine().timeScale(), 0.0) << "game time stands still behind the ad";
        RealSeconds(2.0);
        if (c.path == Path::ShownAndClosed) {
            // An ad has to open before it closes. If Open reports false, Close is not called and
            // the assertion fails.
            ASSERT_TRUE(OnShown([](auto& ad) { return ad.Open() && ad.Close(); }));
        } else {
            ASSERT_TRUE(OnShown([](auto& ad) { return ad.FailToShow({1, "ad already shown"}); }));
            const auto warnings = world.Warnings();
            // Only the end of the warning is compared, so one check serves all three formats,
            // whatever stands before it.
            EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
                return w.ends_with("ad failed to show: ad already shown");
            })) << "an ad that failed to show is a warning";
        }
    } else {
        EXPECT_FALSE(OnShown([](auto&) { return true; }));
    }

    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    // Looked at no later than 0.1 s after the ending, well inside the 1.5 s for which the no-ad
    // panel stays up.
    EXPECT_EQ(noAdPanel().activeSelf(), c.noAdPanel);
    // A null entry means the breadcrumbs are not compared at all, since other requests, such as
    // the first banner's, may have written some.
    if (c.lastBreadcrumb) {
        ASSERT_FALSE(breadcrumbs().empty());
        EXPECT_EQ(breadcrumbs().back(), c.lastBreadcrumb);
    }
    // The two steps add up to 3.1 s after the ending: the first passes the panel's 1.5 s, the
    // second the 3 s before app-open ads are allowed again.
    RealSeconds(1.6);
    EXPECT_FALSE(noAdPanel().activeSelf()) << "the no-ad panel shows for 1.5 s";
    RealSeconds(1.5);
    EXPECT_TRUE(controller().showAppOpenAd);
    EXPECT_FALSE(controller().isShowingAd);
}

// Three formats with six paths each make 18 cases. A rewarded request that gives no ad brings up
// the no-ad panel, even when it is switched off or the ads are not initialised, because the player
// asked for that ad; the other two formats end without a word. Cases that stop before the SDK have
// no breadcrumb to compare.
INSTANTIATE_TEST_SUITE_P(
    Endings, FullScreenWaitEndTest,
    ::testing::Values(
        WaitEnding{Format::Interstitial, Path::ShownAndClosed, false, "Interstitial ad close"},
        WaitEnding{Format::Interstitial, Path::FailsToShow, false, "Interstitial fail to show"},
        WaitEnding{Format::Interstitial, Path::NotLoadedInTime, false, "Show Interstitial"},
        WaitEnding{Format::Interstitial, Path::LoadError, false, "Interstitial Ad fail to load"},
        WaitEnding{Format::Interstitial, Path::SwitchedOff, false, nullptr},
        WaitEnding{Format::Interstitial, Path::NoAds, false, nullptr},
        WaitEnding{Format::Rewarded, Path::ShownAndClosed, false, "Rewarded ad close"},
        WaitEnding{Format::Rewarded, Path::FailsToShow, true, "Rewarded ad fail to show"},
        WaitEnding{Format::Rewarded, Path::NotLoadedInTime, true, "Rewarded ad request to load"},
        WaitEnding{Format::Rewarded, Path::LoadError, true, "Rewarded ad fail load"},
        WaitEnding{Format::Rewarded, Path::SwitchedOff, true, nullptr},
        WaitEnding{Format::Rewarded, Path::NoAds, true, nullptr},
        WaitEnding{Format::AppOpen, Path::ShownAndClosed, false, "App open ad close"},
        WaitEnding{Format::AppOpen, Path::FailsToShow, false, "App open ad fail to show"},
        WaitEnding{Format::AppOpen, Path::NotLoadedInTime, false, "load request for app open ad"},
        WaitEnding{Format::AppOpen, Path::LoadError, false, "App open fail to load"},
        WaitEnding{Format::AppOpen, Path::SwitchedOff, false, nullptr},
        WaitEnding{Format::AppOpen, Path::NoAds, false, nullptr}),
    [](const auto& info) { return Name(info.param); });

// The routine that ends a wait dies with the controller: its destroy step lets time run again.
TEST_F(AdsManagerTest, ControllerDestroyedDuringAWaitLeavesGameTimeRunning) {
    InitializeAdsReady();
    controller().FetchAndCheckRewardedAd("coins");
    // One second into a 7.5 s wait, so the time scale is 0 and the routine that would restore it
    // has not finished.
    RealSeconds(1.0);
    ASSERT_EQ(world.engine().timeScale(), 0.0);
    // The destruction is carried out by the following frame, and the instance is null after it.
    // From here on the fixture's controller() must not be called.
    world.engine().Destroy(controller().node());
    world.Frame();
    ASSERT_EQ(AdsManager::instance, nullptr);
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    const double gameTime = world.now();
    // A time scale of 1 is only a setting, so the clock itself is watched as well.
    world.RunFor(1.0);
    EXPECT_GT(world.now(), gameTime);
}

// --- App-open --------------------------------------------------------------------------------

TEST_F(AdsManagerTest, AppOpenAdLoadsWithItsUnitAndOrientationAndCarriesTheConsentMark) {
    InitializeAdsReady();
    // A change to the foreground is enough to ask for an ad, even with no change to the background
    // before it.
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    ASSERT_EQ(sdk.pendingAppOpenLoads(), 1u);
    EXPECT_EQ(sdk.calls().back(), "LoadAppOpenAd app-open-unit");
    EXPECT_EQ(sdk.pendingAppOpenOrientation(), controller().appOpenAdOrientation);
    // This flag is true while a load is on its way and false once it is answered. It is what
    // refuses the second request below.
    EXPECT_TRUE(controller().Only_One_AppOpen_Ad_Req_Allow);
    sdk.appStateNotifier().Notify(ads::AppState::Background);
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    EXPECT_EQ(sdk.pendingAppOpenLoads(), 1u) << "refused while one is on its way";

    auto ad = sdk.CompleteAppOpenLoad();
    EXPECT_FALSE(controller().Only_One_AppOpen_Ad_Req_Allow);
    // No frame has run since the request, so this reaches 0.1 s past the whole 6 s wait.
    RealSeconds(6.1);
    ASSERT_EQ(ad->showCount(), 1);
    // Being shown is not enough: isShowingAd follows the ad's opened event, and it is what refuses
    // the next change to the foreground.
    ASSERT_TRUE(ad->Open());
    EXPECT_TRUE(controller().isShowingAd);
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    EXPECT_EQ(sdk.pendingAppOpenLoads(), 0u) << "refused while one is on screen";
    // Closing must also clear isShowingAd. If it stayed true, later returns to the foreground
    // would be refused.
    ASSERT_TRUE(ad->Close());
    EXPECT_TRUE(ad->destroyed());
    EXPECT_EQ(controller().appOpenAd, nullptr);
    EXPECT_FALSE(controller().isShowingAd);
}

TEST_F(AdsManagerTest, NoAppOpenAdWithinThreeSecondsOfAnInterstitialClosingAndOneAfter) {
    auto ad = LoadInterstitial();
    controller().ShowInterstitial();
    // Passes the interstitial's 1 s wait, so the ad is on screen and can be closed.
    RealSeconds(1.1);
    ASSERT_TRUE(ad->Close());
    // The first return to the foreground comes 2.8 s after the close and is refused without a
    // panel. The second comes at 3.1 s and is accepted.
    RealSeconds(2.8);
    sdk.appStateNotifier().Notify(ads::AppState::Background);
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    EXPECT_EQ(sdk.pendingAppOpenLoads(), 0u);
    EXPECT_FALSE(loadingPanel().activeSelf());
    RealSeconds(0.3);
    sdk.appStateNotifier().Notify(ads::AppState::Background);
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    EXPECT_EQ(sdk.pendingAppOpenLoads(), 1u);
    EXPECT_TRUE(loadingPanel().activeSelf()) << "a 6 s wait begins, whatever the load does";
    EXPECT_EQ(world.engine().timeScale(), 0.0);
    ASSERT_TRUE(sdk.FailAppOpenLoad({3, "no fill"}));
    // The load has already failed, yet the panel is still up at 5.8 s and goes only by 6.1 s. A
    // failed load does not cut the wait short.
    RealSeconds(5.8);
    EXPECT_TRUE(loadingPanel().activeSelf());
    RealSeconds(0.3);
    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
}

TEST_F(AdsManagerTest, LateAppOpenAdIsKeptAndShownByTheNextRequestsWait) {
    InitializeAdsReady();
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    // The whole 6 s wait passes with the load unanswered, so the panel is gone before the ad
    // arrives.
    RealSeconds(6.1);
    EXPECT_FALSE(loadingPanel().activeSelf()) << "not loaded in time";
    auto late = sdk.CompleteAppOpenLoad();
    ASSERT_TRUE(late);
    RealSeconds(1.0);
    EXPECT_EQ(late->showCount(), 0) << "not shown when it arrives";
    // The ad that came late is held by the controller, which makes it available to the next wait.
    EXPECT_EQ(controller().appOpenAd, late);

    sdk.appStateNotifier().Notify(ads::AppState::Background);
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    ASSERT_EQ(sdk.pendingAppOpenLoads(), 1u) << "the next request loads a new one";
    // The new load is left unanswered on purpose, so the ad shown at the end of this wait can only
    // be the one kept from before.
    RealSeconds(6.1);
    EXPECT_EQ(late->showCount(), 1) << "the kept ad is there at the end of the wait";
    EXPECT_TRUE(loadingPanel().activeSelf());
}

TEST_F(AdsManagerTest, BannerHiddenForAnAppOpenAdComesBackWhenItCloses) {
    InitializeAdsReady();
    // The banner has to be loaded and wished for before the app-open ad, or there would be nothing
    // to hide and bring back.
    ASSERT_TRUE(sdk.lastBannerView()->CompleteLoad());
    controller().ShowBanner();
    ASSERT_TRUE(sdk.lastBannerView()->visible());
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    auto ad = sdk.CompleteAppOpenLoad();
    RealSeconds(6.1);
    ASSERT_EQ(ad->showCount(), 1);
    EXPECT_FALSE(sdk.lastBannerView()->visible());
    EXPECT_FALSE(backdrop().activeSelf());
    // The flag remembers that the app-open ad took the banner down. It is set when the ad is shown
    // and cleared when the ad closes and the banner returns.
    EXPECT_TRUE(controller().bannerhiddenforappopen);
    ASSERT_TRUE(ad->Open());
    ASSERT_TRUE(ad->Close());
    EXPECT_TRUE(sdk.lastBannerView()->visible());
    EXPECT_TRUE(backdrop().activeSelf());
    EXPECT_FALSE(controller().bannerhiddenforappopen);
}

TEST_F(AdsManagerTest, AppStateListenerIsRemovedWithTheController) {
    InitializeAdsReady();
    ASSERT_EQ(sdk.appStateNotifier().listenerCount(), 1u);
    world.engine().Destroy(controller().node());
    world.Frame();
    // With no listener left, the change to the foreground below reaches no controller and so asks
    // for no load.
    EXPECT_EQ(sdk.appStateNotifier().listenerCount(), 0u);
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    EXPECT_EQ(sdk.pendingAppOpenLoads(), 0u);
}

// --- Rewarded --------------------------------------------------------------------------------

// Reads the controller's reward flag in every frame tick.
class RewardProbe : public engine::Behaviour {
  public:
    // Samples the flag once a frame. A check made only after the frames had run would miss a value
    // that is true for a single one of them.
    void Update() override { seen.push_back(AdsManager::instance->userGrantedReward); }
    std::vector<bool> seen;
};

TEST_F(AdsManagerTest, RewardFlagIsTrueOnlyInTheFrameTheRewardWasEarned) {
    InitializeAdsReady();
    controller().FetchAndCheckRewardedAd("coins");
    // The name passed with the request is kept in sName, where it can be read while the ad is on
    // its way.
    EXPECT_EQ(controller().sName, "coins");
    auto ad = sdk.CompleteRewardedLoad();
    RealSeconds(7.6);
    ASSERT_EQ(ad->showCount(), 1);
    EXPECT_FALSE(controller().showAppOpenAd);
    auto* probe = world.engine().CreateNode("probe")->AddComponent<RewardProbe>();
    // Takes the first sample, false, before any reward is earned.
    world.Frame();
    // The SDK delivers the reward on the main thread, at the start of the next frame.
    world.engine().mainThreadQueue()->Post([ad] { ASSERT_TRUE(ad->EarnReward({"coins", 1.0})); });
    // The first of these frames delivers the reward before the probe's tick and samples true; the
    // second samples false, as the flag has been cleared by then. Together with the frame above
    // that makes three samples.
    world.Frame(2);
    EXPECT_THAT(probe->seen, ElementsAre(false, true, false));
    EXPECT_FALSE(controller().userGrantedReward);
    ASSERT_TRUE(ad->Close());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    EXPECT_EQ(breadcrumbs().back(), "Rewarded ad close");
}

TEST_F(AdsManagerTest, SecondRewardedRequestWhileOneIsInFlightBeginsNoSecondWait) {
    InitializeAdsReady();
    controller().FetchAndCheckRewardedAd("first");
    // The second request comes 3 s into the first wait, while its load is still pending, so it
    // must add neither a load nor a wait.
    RealSeconds(3.0);
    controller().FetchAndCheckRewardedAd("second");
    EXPECT_EQ(sdk.pendingRewardedLoads(), 1u);
    auto ad = sdk.CompleteRewardedLoad();
    // 3.0 + 4.6 = 7.6 s after the first request, just past the 7.5 s wait. A wait counted from the
    // second request would end only at 10.5 s.
    RealSeconds(4.6);
    ASSERT_EQ(ad->showCount(), 1);
    ASSERT_TRUE(ad->Close());
    // This brings the total to 11.6 s since the first request.
    RealSeconds(4.0);  // past the end a second wait would have had
    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    EXPECT_FALSE(world.Get("AdsManager/noAdAvailablePanel").activeSelf());
    // The whole call list is searched, so a second load that had already been answered would be
    // found too.
    EXPECT_EQ(std::count(sdk.calls().begin(), sdk.calls().end(), "LoadRewardedAd rewarded-unit"),
              1);
}

TEST_F(AdsManagerTest, PreloadedRewardedAdIsShownAtTheEndOfTheNextWait) {
    InitializeAdsReady();
    // Loads a rewarded ad ahead of time, with no panel and no wait. The name is spelled this way
    // in the controller.
    controller().FristRequestRewardedAd();
    EXPECT_FALSE(loadingPanel().activeSelf()) << "a preload shows nothing";
    auto ad = sdk.CompleteRewardedLoad();
    controller().FetchAndCheckRewardedAd("coins");
    EXPECT_TRUE(loadingPanel().activeSelf());
    // Having the ad in hand does not shorten the wait: nothing is shown at 7.4 s, and the ad is
    // shown by 7.6 s.
    RealSeconds(7.4);
    EXPECT_EQ(ad->showCount(), 0) << "the player waits the whole 7.5 s";
    RealSeconds(0.2);
    EXPECT_EQ(ad->showCount(), 1);
    EXPECT_EQ(breadcrumbs().back(), "Show Rewarded");
}

TEST_F(AdsManagerTest, DebugBuildPrintsTheFullScreenStepsAsTheyHappen) {
    // Set before the ads are initialised, so the lines of the first requests are printed too.
    controller().IsDebuging = true;
    InitializeAdsReady();
    ASSERT_TRUE(sdk.CompleteInterstitialLoad());
    controller().FetchAndCheckRewardedAd("coins");
    ASSERT_TRUE(sdk.FailRewardedLoad({3, "no fill"}));
    // Lets the rewarded wait run out after its failed load, which is the step that prints that no
    // rewarded ad was available.
    RealSeconds(7.6);
    sdk.appStateNotifier().Notify(ads::AppState::Foreground);
    ASSERT_TRUE(sdk.CompleteAppOpenLoad());
    std::vector<std::string> logged;
    for (const auto& e : world.Trace("log")) logged.push_back(e["text"]);
    for (const char* line :
         {"Interstitial Ad Loaded", "Rewarded Ad Request Call", "ShowRewarded Ad Not Available",
          "AppOpenAd-Request To Load_Enter", "AppOpenAd-Loaded"}) {
        // Exactly one: a step that did not print and a step that printed twice both fail.
        EXPECT_EQ(std::count(logged.begin(), logged.end(), line), 1) << line;
    }
}

// A banner's request and load, as the debug lines tell them when the build debugs, and not at all
// when it does not.
TEST_F(AdsManagerTest, DebugBuildPrintsTheBannerRequestStepsInOrder) {
    // The order matters: the debugging round initialises the ads, and the quiet round needs them
    // initialised to request a banner directly.
    for (bool debugging : {true, false}) {
        SCOPED_TRACE(debugging);
        controller().IsDebuging = debugging;
        // Removes the lines of the start and of the round before, so only this round's are
        // compared.
        world.engine().trace().Clear();
        if (debugging) {
            InitializeAdsReady();
        } else {
            // Initialising a second time would send nothing, so the quiet round asks for its
            // banner itself.
            controller().RequestBanner();
        }
        ASSERT_TRUE(sdk.lastBannerView()->CompleteLoad());
        std::vector<std::string> banner;
        for (const auto& e : world.Trace("log")) {
            const std::string text = e["text"];
            // Searching backwards from position 0 can match only at the start, so this keeps the
            // lines that begin with "Banner Ad".
            if (text.rfind("Banner Ad", 0) == 0) banner.push_back(text);
        }
        const std::vector<std::string> expected = {
            "Banner Ad Load Request Enter", "Banner Ad Load Request",
            "Banner Ad Load Request Loaded", "Banner Ad loaded"};
        EXPECT_EQ(banner, debugging ? expected : std::vector<std::string>{});
    }
}

// --- MREC ------------------------------------------------------------------------------------

TEST_F(AdsManagerTest, MrecGateHoldsOneLoadAtATimeAndAFailureRetriesAfterRefreshPlusDelay) {
    // MREC ads are switched on through the store, and the controller reads the switch in
    // UpdatedRemoteKeys.
    world.store().SetString("show_mrec_ad", "true");
    controller().UpdatedRemoteKeys();  // remote defaults: 5 s refresh, 20 s retry delay
    controller().RequestMREC();        // waits for no initialisation
    // The ads were not initialised here, so there is no ordinary banner and the single view is the
    // MREC.
    ASSERT_EQ(sdk.bannerViews().size(), 1u);
    auto first = sdk.lastBannerView();
    EXPECT_EQ(first->unitId(), "mrec-unit");
    EXPECT_EQ(first->size(), ads::AdSize::MediumRectangle());
    EXPECT_EQ(first->position(), ads::AdPosition::Center);
    EXPECT_FALSE(controller().isMrecAllowedToRequestAd);
    controller().RequestMREC();
    EXPECT_EQ(sdk.bannerViews().size(), 1u) << "the gate is closed while a load is in flight";

    ASSERT_TRUE(first->FailLoad({3, "no fill"}));
    EXPECT_TRUE(first->destroyed());
    // The gate opens as soon as the load fails, although the automatic retry comes later. A
    // request made in between would not be held back by it.
    EXPECT_TRUE(controller().isMrecAllowedToRequestAd);
    EXPECT_EQ(breadcrumbs().back(), "Mrec ad fail to load");
    // Refresh and delay add up to 5 + 20 = 25 s: at 24.5 s there is still one view, at 25.5 s the
    // retry has created the second.
    world.RunFor(24.5);
    EXPECT_EQ(sdk.bannerViews().size(), 1u);
    world.RunFor(1.0);
    ASSERT_EQ(sdk.bannerViews().size(), 2u);

    auto second = sdk.lastBannerView();
    ASSERT_TRUE(second->CompleteLoad());
    EXPECT_TRUE(controller().isMrecAllowedToRequestAd);
    EXPECT_FALSE(second->visible()) << "no screen wants it";
    controller().ShowMREC();
    EXPECT_TRUE(second->visible());
    controller().HideMREC();
    EXPECT_FALSE(second->visible());
    // The first of the last four is a hide that the test did not ask for: the view is hidden
    // before its load is reported, so it stays out of sight until a screen calls ShowMREC.
    // Checking the size first keeps end() - 4 inside the list.
    const auto crumbs = breadcrumbs();
    ASSERT_GE(crumbs.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(crumbs.end() - 4, crumbs.end()),
                ElementsAre("Mrec ad hide", "Mrec is loaded", "Mrec ad show", "Mrec ad hide"));
}

TEST_F(AdsManagerTest, MrecIsRequestedTenSecondsAfterInitialisationWhenUsed) {
    world.store().SetString("show_mrec_ad", "true");
    controller().UpdatedRemoteKeys();
    // The timed request depends on this flag, which must be set before initialisation. The remote
    // switch is turned on as well.
    controller().usingMREC = true;
    InitializeAdsReady();
    // Initialising has already used 0.25 s, so this check falls at 9.85 s, when only the banner's
    // view exists. The next falls at 10.15 s, past the 10 s delay.
    world.RunFor(9.6);
    EXPECT_EQ(sdk.bannerViews().size(), 1u);
    world.RunFor(0.3);
    ASSERT_EQ(sdk.bannerViews().size(), 2u);
    EXPECT_EQ(sdk.lastBannerView()->unitId(), "mrec-unit");
}

// --- Consent on requests ---------------------------------------------------------------------

// The consent SDK's answer as a test sets it.
class ScriptedConsent final : public consent::ConsentSdk {
  public:
    // The answer is fixed for the object's lifetime, so a test makes a new one for each answer it
    // wants.
    explicit ScriptedConsent(bool personalised) : personalised_(personalised) {}
    // The completion is dropped, so nothing may wait for it. The tests need only the
    // personalisation answer, and the other members return fixed values.
    void Update(const consent::ConsentRequestParameters&, consent::ConsentCompletion) override {}
    bool CanRequestAds() const override { return true; }
    consent::ConsentStatus consentStatus() const override {
        return consent::ConsentStatus::Obtained;
    }
    bool IsConsentFormAvailable() const override { return false; }
    void LoadAndShowConsentFormIfRequired(consent::ConsentCompletion) override {}
    bool IsPersonalised() const override { return personalised_; }
    void Reset() override {}

  private:
    bool personalised_;
};

TEST_F(AdsManagerTest, EveryRequestCarriesTheConsentAnswer) {
    using ads::Personalisation;
    InitializeAdsReady();  // no consent SDK: nothing may be chosen with the player's data
    EXPECT_EQ(sdk.lastBannerView()->lastRequest().personalisation,
              Personalisation::NonPersonalised);
    ASSERT_EQ(sdk.fullScreenRequests().size(), 1u);
    EXPECT_EQ(sdk.fullScreenRequests()[0].personalisation, Personalisation::NonPersonalised);
    // Answers the load from initialisation. While it was pending, the loop's RequestInterstitial
    // would be refused and the count of three would not be reached.
    ASSERT_TRUE(sdk.FailInterstitialLoad({3, "no fill"}));
    world.store().SetString("show_mrec_ad", "true");
    controller().UpdatedRemoteKeys();

    for (const bool personalised : {true, false}) {
        SCOPED_TRACE(personalised);
        ScriptedConsent consent(personalised);
        // Registered after the controller has started, and the requests still carry its answer, so
        // the controller looks it up for each request and keeps no earlier one.
        world.engine().services().Set<consent::ConsentSdk>(&consent);
        const auto expected =
            personalised ? Personalisation::Personalised : Personalisation::NonPersonalised;
        // The list grows over the whole test, so each round checks only the entries from this
        // index on.
        const auto before = sdk.fullScreenRequests().size();
        controller().RequestBanner();
        EXPECT_EQ(sdk.lastBannerView()->lastRequest().personalisation, expected) << "banner";
        controller().RequestMREC();
        // Confirms that the MREC gate let the request through. Otherwise the last view would still
        // be the banner, and the next check would pass for the wrong ad.
        ASSERT_EQ(sdk.lastBannerView()->unitId(), "mrec-unit");
        EXPECT_EQ(sdk.lastBannerView()->lastRequest().personalisation, expected) << "MREC";
        controller().RequestInterstitial();
        controller().FetchAndCheckRewardedAd("coins");
        // This request is accepted while the rewarded wait is still running, so two waits overlap
        // in each round.
        sdk.appStateNotifier().Notify(ads::AppState::Foreground);
        const auto& requests = sdk.fullScreenRequests();
        ASSERT_EQ(requests.size(), before + 3) << "interstitial, rewarded, app-open";
        for (auto i = before; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].personalisation, expected) << "full-screen load " << i;
        }
        // Every load answers, and every wait ends, before the next round.
        ASSERT_TRUE(sdk.lastBannerView()->FailLoad({3, "no fill"}));
        ASSERT_TRUE(sdk.FailInterstitialLoad({3, "no fill"}));
        ASSERT_TRUE(sdk.FailRewardedLoad({3, "no fill"}));
        ASSERT_TRUE(sdk.FailAppOpenLoad({3, "no fill"}));
        // Outlasts the rewarded wait of 7.5 s and the app-open wait of 6 s.
        RealSeconds(8.0);
        // The service table holds a plain pointer to this round's consent object, so it must be
        // cleared before the object goes out of scope.
        world.engine().services().Set<consent::ConsentSdk>(nullptr);
    }
}

TEST_F(AdsManagerTest, RequestInterstitialLoadsOnlyWhenNoShowableAdIsThereOrOnItsWay) {
    InitializeAdsReady();
    // The pending load is the one sent by the initialisation, not by this test.
    ASSERT_EQ(sdk.pendingInterstitialLoads(), 1u);
    controller().RequestInterstitial();
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 1u) << "one load in flight at a time";

    // A failure has to clear the loading flag, or later requests would be refused as if a load
    // were still on its way.
    sdk.FailInterstitialLoad({2, "network"});
    EXPECT_FALSE(controller().isInterstitial1Loading);
    EXPECT_EQ(breadcrumbs().back(), "Interstitial Ad fail to load");
    controller().ShowInterstitial();
    EXPECT_FALSE(loadingPanel().activeSelf()) << "nothing to show: no panel";

    controller().RequestInterstitial();
    auto first = sdk.CompleteInterstitialLoad();
    ASSERT_TRUE(first);
    controller().RequestInterstitial();
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 0u) << "a ready interstitial stays";

    // Stands for an ad that was loaded but can no longer be shown. The next request must not count
    // it as ready: it destroys the ad, drops it and sends a new load.
    first->SetShowable(false);
    controller().RequestInterstitial();
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(controller().interstitial, nullptr);
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 1u);
}

TEST_F(AdsManagerTest, SkipCounterLetsTheFirstRequestsPassWithoutLoading) {
    // Set before initialisation so that the start's own request counts too. Each skipped request
    // takes one off: 2 becomes 1 at start, 1 becomes 0 with the next request, and the third finds
    // 0 and loads.
    world.store().SetFloat("Interstitial_Call_After", 2.0f);
    InitializeAdsReady();  // its own request is the first one skipped
    EXPECT_FLOAT_EQ(world.store().GetFloat("Interstitial_Call_After"), 1.0f);
    controller().RequestInterstitial();
    EXPECT_FLOAT_EQ(world.store().GetFloat("Interstitial_Call_After"), 0.0f);
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 0u);
    controller().RequestInterstitial();
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 1u);
}

TEST_F(AdsManagerTest, InterstitialsSwitchedOffRemotelyAreNeitherLoadedNorShown) {
    auto ad = LoadInterstitial();
    // The switch is turned off with a loaded ad already in hand, so showing must check it as well
    // as loading.
    controller().show_interstitial_ad = false;
    controller().ShowInterstitial();
    controller().RequestInterstitial();
    // Longer than the 1 s wait, so an ad that was merely delayed would have been shown by now.
    RealSeconds(1.5);
    EXPECT_EQ(ad->showCount(), 0);
    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 0u);
}

// --- Banner ----------------------------------------------------------------------------------

TEST_F(AdsManagerTest, BannerWishedForBeforeItLoadsAppearsWithItsBackdropOnLoad) {
    // The wish is made before the ads are even initialised, and it has to last until a banner has
    // been requested and loaded.
    controller().ShowBanner();
    InitializeAdsReady();
    auto view = sdk.lastBannerView();
    ASSERT_TRUE(view);
    // Requesting the view must not show it. The banner and its backdrop appear together, and only
    // once the load has succeeded.
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(backdrop().activeSelf());

    ASSERT_TRUE(view->CompleteLoad());
    EXPECT_TRUE(view->visible());
    EXPECT_TRUE(backdrop().activeSelf());

    controller().HideBanner();
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(backdrop().activeSelf());
    // Shown again from the loaded view, with no new load in between.
    controller().ShowBanner();
    EXPECT_TRUE(view->visible());
    EXPECT_TRUE(backdrop().activeSelf());
}

TEST_F(AdsManagerTest, BannerHiddenWhileLoadingStaysHiddenOnLoad) {
    InitializeAdsReady();
    controller().ShowBanner();
    // The later call wins: hiding takes the wish back, so the load has nothing to show but still
    // counts as loaded.
    controller().HideBanner();
    ASSERT_TRUE(sdk.lastBannerView()->CompleteLoad());
    EXPECT_FALSE(sdk.lastBannerView()->visible());
    EXPECT_FALSE(backdrop().activeSelf());
    EXPECT_TRUE(controller().isBannerLoaded);
}

TEST_F(AdsManagerTest, BannersSwitchedOffRemotelyOnlyHideTheBackdrop) {
    InitializeAdsReady();
    ASSERT_TRUE(sdk.lastBannerView()->CompleteLoad());
    // Takes back the wish a show might have left, so that isBannerShowing being false afterwards
    // speaks for the ShowBanner call below.
    controller().HideBanner();
    controller().show_banner_ad = false;
    // Switched on by hand, so that finding it off afterwards proves that ShowBanner took it down.
    backdrop().SetActive(true);

    controller().ShowBanner();
    EXPECT_FALSE(backdrop().activeSelf());
    EXPECT_FALSE(controller().isBannerShowing) << "the wish is not recorded";
    EXPECT_FALSE(sdk.lastBannerView()->visible());
}

TEST_F(AdsManagerTest, FailedBannerIsRequestedAgainAfterRefreshRatePlusRetryDelay) {
    InitializeAdsReady();
    auto first = sdk.lastBannerView();
    ASSERT_TRUE(first->FailLoad({2, "network"}));
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(controller().bannerView, nullptr);

    // The defaults give 5 + 20 = 25 s: one view at 24 s, a second by 25.5 s. Destroyed views stay
    // in the SDK's list, so its size counts the requests.
    world.RunFor(24.0);
    EXPECT_EQ(sdk.bannerViews().size(), 1u);
    world.RunFor(1.5);
    ASSERT_EQ(sdk.bannerViews().size(), 2u) << "25 s with the remote defaults";

    // The values the controller starts with, before any remote value arrives.
    controller().banner_ad_refresh_rate = 10.0f;
    controller().banner_ad_retry_delay = 120.0f;
    ASSERT_TRUE(sdk.lastBannerView()->FailLoad({2, "network"}));
    // Now the pause is 10 + 120 = 130 s: still two views at 129 s, a third by 130.5 s. The new
    // values apply because they were set before the load failed.
    world.RunFor(129.0);
    EXPECT_EQ(sdk.bannerViews().size(), 2u);
    world.RunFor(1.5);
    EXPECT_EQ(sdk.bannerViews().size(), 3u) << "the retry repeats while loads fail";
}

// --- Clicks and analytics --------------------------------------------------------------------

// Each format's requests and fills are counted with the clicks, the format as the placement.
TEST_F(AdsManagerTest, ClicksAreSentOnceTheAnalyticsCheckHasPassed) {
    analytics.WaitForPendingChecks();
    world.Frame();
    ASSERT_TRUE(controller().IsAnalyticsInitialize);
    // The crash log's setting and the app value come from the same passed check that allows the
    // events.
    EXPECT_TRUE(crashLog.reportsUncaughtExceptionsAsFatal());
    ASSERT_TRUE(controller().app.has_value());

    auto ad = LoadInterstitial();
    controller().ShowInterstitial();
    RealSeconds(1.1);
    ASSERT_TRUE(ad->Click());
    // The banner's load is answered only after the interstitial has been clicked, which places its
    // fill sixth in the list below.
    ASSERT_TRUE(sdk.bannerViews().front()->CompleteLoad());
    controller().ShowBanner();
    ASSERT_TRUE(sdk.bannerViews().front()->Click());

    // The two requests come from initialisation, banner first. A click sends two events, one
    // naming the format and one shared by all of them.
    const std::vector<std::string> expected{
        "ad_request",      "ad_request", "ad_fill",           "ad_interstitial_clicked",
        "user_clicked_ad", "ad_fill",    "ad_banner_clicked", "user_clicked_ad"};
    EXPECT_EQ(analyticsEvents(), expected);
    std::vector<std::string> traced, placements;
    for (const auto& e : world.Trace("analytics")) {
        traced.push_back(e["event"]);
        // Only requests and fills carry a placement, so eight events give four placements.
        if (e["params"].contains("placement")) placements.push_back(e["params"]["placement"]);
    }
    EXPECT_EQ(traced, expected);
    EXPECT_EQ(placements,
              (std::vector<std::string>{"banner", "interstitial", "interstitial", "banner"}));
}

TEST(AdsManagerAnalyticsTest, FailedAnalyticsCheckLogsTheStatusAndSendsNoClickEvents) {
    World world;
    const auto blocker = world.dataDir() / "not-a-folder";
    // The temporary stream closes at the end of the statement, so a regular file stands at this
    // path. No folder can be made beneath it, which is how the storage check is brought to fail.
    std::ofstream(blocker) << "x";
    ads::ScriptedAdSdk sdk;
    analytics::JsonLinesAnalytics analytics{world.engine().trace(), blocker / "data"};
    world.engine().services().Set<ads::AdSdk>(&sdk);
    world.engine().services().Set<analytics::Analytics>(&analytics);
    world.engine().RegisterScene("controller", BuildControllerScene);
    world.LoadScene("controller");
    world.Frame();
    analytics.WaitForPendingChecks();
    world.Frame();

    AdsManager& controller = *AdsManager::instance;
    EXPECT_FALSE(controller.IsAnalyticsInitialize);
    bool logged = false;
    for (const auto& e : world.Trace("log")) {
        // Looks through the whole log and remembers a match, since other lines may come before or
        // after it.
        logged |= e["level"] == "error" &&
                  e["text"] == "Could not resolve all analytics dependencies: StorageUnavailable";
    }
    EXPECT_TRUE(logged);

    controller.InitializeAds();
    sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready));
    world.RunFor(0.25);
    auto ad = sdk.CompleteInterstitialLoad();
    controller.ShowInterstitial();
    // 70 frames at 60 per second are about 1.17 s, past the 1 s wait, so the ad is on screen and
    // can be clicked.
    world.Frame(70);
    ASSERT_TRUE(ad->Click());
    // Without a passed check nothing is sent at all, neither for the click nor for the requests
    // and the fill before it.
    EXPECT_THAT(world.Trace("analytics"), IsEmpty());
}

// --- Answers that come after the controller is gone --------------------------------------------

using analytics::HeldAnalytics;

// Bundles what a case needs to bring the controller to its state. It holds references only, and
// the world and controller behind them are gone when the late answer is given, so an answer must
// not capture this struct or those two members.
struct Live {
    World& world;
    ads::ScriptedAdSdk& sdk;
    HeldAnalytics& analytics;
    AdsManager& controller;
};

// What a platform service still holds of the controller's when it goes: `leave` brings the
// controller there and returns how the service answers later (false when it could not).
struct LateAnswer {
    const char* name;
    std::function<std::function<bool()>(Live&)> leave;
};
void PrintTo(const LateAnswer& answer, std::ostream* os) { *os << answer.name; }

// Does what the fixture's InitializeAdsReady does, for the cases that build their own world.
void InitializeReady(Live& live) {
    live.controller.InitializeAds();
    ASSERT_TRUE(
        live.sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready)));
    live.world.RunFor(0.25);
}

// Each case stops at a point where a service still owes the controller something. The returned
// functions capture just the SDK, which outlives the world, or their own handle to a view, an ad
// or a callback, so they can be called after the controller is gone.
const LateAnswer kLateAnswers[] = {
    {"AdSdkInitialisation",
     [](Live& live) -> std::function<bool()> {
         live.controller.InitializeAds();
         return [&sdk = live.sdk] {
             return sdk.CompleteInitialization(
                 ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready));
         };
     }},
    {"InterstitialLoad",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         // A null ad would mean that the load was no longer pending, and so that the case had
         // tested nothing.
         return [&sdk = live.sdk] { return sdk.CompleteInterstitialLoad() != nullptr; };
     }},
    {"BannerLoad",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         // Captures the view itself, because the answer is raised on it after the controller has
         // let go of its own handle.
         return [view = live.sdk.lastBannerView()] { return view->CompleteLoad(); };
     }},
    {"BannerLoadFailure",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         return [view = live.sdk.lastBannerView()] { return view->FailLoad({2, "network"}); };
     }},
    {"BannerClick",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         auto view = live.sdk.lastBannerView();
         // The banner is loaded and shown first, so the click comes from a banner the player could
         // have seen.
         view->CompleteLoad();
         live.controller.ShowBanner();
         return [view] { return view->Click(); };
     }},
    {"InterstitialClose",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         auto ad = live.sdk.CompleteInterstitialLoad();
         live.controller.ShowInterstitial();
         // Ten frames past the 1 s wait, so the ad is on screen when the controller goes and its
         // closing is still to come.
         live.world.Frame(kFramesPerSecond + 10);
         return [ad] { return ad->Close(); };
     }},
    {"AppOpenLoad",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         live.sdk.appStateNotifier().Notify(ads::AppState::Foreground);
         return [&sdk = live.sdk] { return sdk.CompleteAppOpenLoad() != nullptr; };
     }},
    {"AppStateChange",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         // A notification has no result to report, so this returns true. What counts is that no
         // load follows it.
         return [&sdk = live.sdk] {
             sdk.appStateNotifier().Notify(ads::AppState::Foreground);
             return true;
         };
     }},
    {"RewardedLoad",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         live.controller.FetchAndCheckRewardedAd("coins");
         return [&sdk = live.sdk] { return sdk.CompleteRewardedLoad() != nullptr; };
     }},
    {"RewardEarned",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         live.controller.FetchAndCheckRewardedAd("coins");
         auto ad = live.sdk.CompleteRewardedLoad();
         // Passes the 7.5 s wait, so the rewarded ad is on screen and the reward can still be
         // earned once the controller is gone.
         live.world.RunFor(7.6);
         return [ad] { return ad->EarnReward({"coins", 1.0}); };
     }},
    {"MrecLoad",
     [](Live& live) -> std::function<bool()> {
         live.world.store().SetString("show_mrec_ad", "true");
         live.controller.UpdatedRemoteKeys();
         live.controller.RequestMREC();
         // A request that was held back would have created no view. The null check turns that into
         // a failed answer instead of a crash.
         return [view = live.sdk.lastBannerView()] { return view && view->CompleteLoad(); };
     }},
    {"AnalyticsCheckOnItsWorker",
     [](Live& live) -> std::function<bool()> {
         // Moves the held callback out of the analytics service, so the answer owns it and no
         // longer depends on the service.
         return [done = std::move(live.analytics.pending)] {
             // Empty when the controller never asked for the check, in which case there is no
             // answer to give.
             if (!done) return false;
             // The callback runs on a thread of its own, as a worker's answer would. Joining it
             // means that it has finished before the checks go on.
             std::thread(done, analytics::DependencyStatus::Available).join();
             return true;
         };
     }},
};

// The two ways for a controller to go: its node alone is destroyed while the engine runs on, or
// the whole world is taken down around it.
enum class Gone { NodeDestroyed, EngineTornDown };
void PrintTo(const Gone& c, std::ostream* os) {
    *os << (c == Gone::NodeDestroyed ? "node destroyed" : "engine torn down");
}

// Every answer is combined with both ways of going, so 12 answers make 24 cases.
class LateAnswerTest : public ::testing::TestWithParam<std::tuple<LateAnswer, Gone>> {};

// Under the address sanitizer a handler that reaches the freed controller ends the run here.
TEST_P(LateAnswerTest, ReachesNothingOnceTheControllerIsGone) {
    const auto& [late, gone] = GetParam();
    ads::ScriptedAdSdk sdk;  // a platform SDK lives as long as the process
    // Held in an optional so that a case can end the world in the middle of the test, while the
    // SDK declared above lives on.
    std::optional<World> world(std::in_place);
    HeldAnalytics analytics{world->engine().trace()};  // logs nothing, so it may outlive the trace
    world->engine().services().Set<ads::AdSdk>(&sdk);
    world->engine().services().Set<analytics::Analytics>(&analytics);
    world->engine().RegisterScene("controller", BuildControllerScene);
    world->LoadScene("controller");
    world->Frame();
    // Its references are good only until the node or the world goes. It is used for preparing the
    // case and not after that.
    Live live{*world, sdk, analytics, *AdsManager::instance};
    const std::function<bool()> answer = late.leave(live);
    ASSERT_TRUE(answer) << "nothing left to answer";

    if (gone == Gone::NodeDestroyed) {
        world->engine().Destroy(AdsManager::instance->node());
        world->Frame();
    } else {
        // Destroys the engine with all its nodes and services at once, so a late answer finds
        // neither a controller nor a queue to post to.
        world.reset();
    }
    ASSERT_EQ(AdsManager::instance, nullptr);
    // Preparing a case makes calls of its own, so the counts are taken after the controller has
    // gone and just before the answer.
    const auto callsBefore = sdk.calls().size();
    const auto placementsBefore = world ? AdOperations(*world).size() : 0;

    // The result proves that the service really had something left to deliver. A false here would
    // mean that the case had passed without testing anything.
    EXPECT_TRUE(answer()) << "the service could still raise it";
    if (world) {
        // Gives an answer that was only queued for the main thread the frames it needs to run, so
        // a late effect would be seen.
        world->RunFor(1.0);
        EXPECT_EQ(AdOperations(*world).size(), placementsBefore);
    }
    EXPECT_EQ(sdk.calls().size(), callsBefore) << "a controller that is gone requests nothing";
}

INSTANTIATE_TEST_SUITE_P(Answers, LateAnswerTest,
                         ::testing::Combine(::testing::ValuesIn(kLateAnswers),
                                            ::testing::Values(Gone::NodeDestroyed,
                                                              Gone::EngineTornDown)),
                         [](const auto& info) {
                             // Gives names such as "BannerClickAfterItsNodeIsDestroyed", so a
                             // failure tells both the answer and the way the controller went.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Gone::NodeDestroyed
                                         ? "AfterItsNodeIsDestroyed"
                                         : "AfterTheEngineIsGone");
                         });

}  // namespace
