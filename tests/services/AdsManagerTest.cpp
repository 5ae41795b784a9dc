#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/JsonLinesCrashLog.h"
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

constexpr int kFramesPerSecond = 60;

// The controller as a scene places it: its panels and banner backdrop are its children.
void BuildControllerScene(engine::Node& root) {
    engine::Node* node = root.AddChild("AdsManager");
    engine::Node* loading = node->AddChild("loadingAdPanel");
    engine::Node* noAd = node->AddChild("noAdAvailablePanel");
    engine::Node* backdrop = node->AddChild("BannerBackImage");
    for (engine::Node* panel : {loading, noAd, backdrop}) panel->SetActive(false);
    auto* controller = node->AddComponent<AdsManager>();
    controller->RC = node->AddChild("RC")->AddComponent<RemoteConfigLoader>();
    controller->adBannerID = "banner-unit";
    controller->adInterstitialID1 = "interstitial-unit";
    controller->loadingAdPanel = loading;
    controller->noAdAvailablePanel = noAd;
    controller->BannerBackImage = backdrop;
}

std::vector<std::string> AdOperations(const World& world) {
    std::vector<std::string> out;
    for (const auto& e : world.Trace("ad")) out.push_back(e["operation"]);
    return out;
}

// A world with the controller's scene loaded and started, the scripted ad SDK, and the real
// analytics and crash-log services writing into the world's data folder.
class AdsManagerTest : public ::testing::Test {
  protected:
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

    AdsManager& controller() { return *AdsManager::instance; }
    engine::Node& loadingPanel() { return world.Get("AdsManager/loadingAdPanel"); }
    engine::Node& backdrop() { return world.Get("AdsManager/BannerBackImage"); }
    std::vector<std::string> breadcrumbs() {
        return FieldOfLines(crashLog.filePath(), "breadcrumb");
    }
    std::vector<std::string> analyticsEvents() {
        return FieldOfLines(analytics.filePath(), "event");
    }

    // The SDK answers with one ready adapter; the first banner and interstitial requests follow.
    void InitializeAdsReady() {
        controller().InitializeAds();
        ASSERT_TRUE(
            sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready)));
        world.RunFor(0.25);
    }
    std::shared_ptr<ads::ScriptedInterstitialAd> LoadInterstitial() {
        InitializeAdsReady();
        return sdk.CompleteInterstitialLoad();
    }
    void RealSeconds(double seconds) {
        world.Frame(static_cast<int>(seconds * kFramesPerSecond + 0.5));
    }

    World world;
    ads::ScriptedAdSdk sdk;
    analytics::JsonLinesAnalytics analytics{world.engine().trace(), world.dataDir()};
    analytics::JsonLinesCrashLog crashLog{world.dataDir()};
};

// --- Single instance -------------------------------------------------------------------------

TEST(AdsManagerInstanceTest, FirstControllerPersistsAndLaterCopiesDestroyThemselves) {
    {
        World world;
        world.engine().RegisterScene("controller", BuildControllerScene);
        world.LoadScene("controller");
        AdsManager* first = AdsManager::instance;
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->node()->persistent());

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
    controller().ShowBanner();
    EXPECT_TRUE(controller().isBannerShowing) << "the wish is kept for a banner that loads later";
    controller().RequestInterstitial();
    controller().ShowInterstitial();
    EXPECT_FALSE(controller().AdIsReady());
    world.Frame(2 * kFramesPerSecond);
    controller().HideBanner();

    EXPECT_THAT(sdk.calls(), IsEmpty());
    EXPECT_FALSE(controller().isBannerShowing);
    EXPECT_FALSE(backdrop().activeSelf());
    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    EXPECT_THAT(AdOperations(world),
                ElementsAre("ShowBanner", "RequestInterstitial", "ShowInterstitial", "HideBanner"));
    EXPECT_THAT(breadcrumbs(), IsEmpty());
}

TEST_F(AdsManagerTest, NoReadyAdapterRequestsNothingUntilALaterInitialisationSucceeds) {
    controller().InitializeAds();
    sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::NotReady));
    world.RunFor(15.0);
    controller().RequestInterstitial();
    EXPECT_THAT(sdk.calls(), ElementsAre("Initialize"));
    EXPECT_FALSE(controller().isAdsInitialized);

    controller().InitializeAds();
    sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready));
    world.RunFor(0.25);
    EXPECT_THAT(sdk.calls(), ElementsAre("Initialize", "Initialize", "CreateBannerView banner-unit",
                                         "LoadInterstitialAd interstitial-unit"));
}

TEST_F(AdsManagerTest, InitialisationSetsTheSdkOptionsAndRequestsTheBannerBeforeTheInterstitial) {
    controller().InitializeAds();
    EXPECT_TRUE(sdk.pauseOnIosFullScreen());
    EXPECT_TRUE(sdk.eventsOnMainThread());
    sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready));

    world.RunFor(0.15);
    EXPECT_THAT(sdk.calls(), ElementsAre("Initialize", "CreateBannerView banner-unit"));
    EXPECT_EQ(sdk.lastBannerView()->size(), ads::AdSize::Banner());
    EXPECT_EQ(sdk.lastBannerView()->position(), ads::AdPosition::Bottom);
    world.RunFor(0.1);
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 1u);

    controller().InitializeAds();
    EXPECT_EQ(sdk.pendingInitializations(), 0u) << "the SDK is initialised once";
}

// --- Interstitial ----------------------------------------------------------------------------

TEST_F(AdsManagerTest, ShownInterstitialHoldsGameTimeBehindTheLoadingPanelUntilItCloses) {
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    ASSERT_TRUE(controller().AdIsReady());
    const double gameTime = world.now();

    controller().ShowInterstitial();
    EXPECT_TRUE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 0.0);
    RealSeconds(0.5);
    EXPECT_EQ(ad->showCount(), 0) << "the ad comes 1 s after the loading panel";
    RealSeconds(0.6);
    EXPECT_EQ(ad->showCount(), 1);
    EXPECT_FALSE(controller().showAppOpenAd);
    RealSeconds(5.0);
    EXPECT_EQ(world.now(), gameTime) << "game time stands still while the ad is on screen";

    ASSERT_TRUE(ad->Close());
    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    EXPECT_EQ(controller().interstitial, nullptr);
    EXPECT_TRUE(ad->destroyed());

    RealSeconds(2.9);
    EXPECT_FALSE(controller().showAppOpenAd) << "no app-open ad right after another full-screen ad";
    RealSeconds(0.2);
    EXPECT_TRUE(controller().showAppOpenAd);
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 0u) << "the next interstitial waits for a placement";
    EXPECT_THAT(
        breadcrumbs(),
        ElementsAre("Bannner ad request for load", "Request For load Ad Interstitial",
                    "Interstitial ad loaded", "Show Interstitial", "Interstitial ad close"));
}

struct WaitEnding {
    const char* name;
    std::function<void(ads::ScriptedInterstitialAd&, std::function<void()> waitForShow)> script;
    bool adKept;
    const char* lastBreadcrumb;
};
void PrintTo(const WaitEnding& ending, std::ostream* os) { *os << ending.name; }

class FullScreenWaitEndTest : public AdsManagerTest,
                              public ::testing::WithParamInterface<WaitEnding> {};

TEST_P(FullScreenWaitEndTest, EndsTheWaitAndPermitsAppOpenAdsThreeSecondsLater) {
    auto ad = LoadInterstitial();
    ASSERT_TRUE(ad);
    controller().ShowInterstitial();
    GetParam().script(*ad, [this] { RealSeconds(1.1); });

    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(world.engine().timeScale(), 1.0);
    EXPECT_EQ(controller().interstitial != nullptr, GetParam().adKept);
    EXPECT_EQ(breadcrumbs().back(), GetParam().lastBreadcrumb);
    RealSeconds(3.1);
    EXPECT_TRUE(controller().showAppOpenAd);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, FullScreenWaitEndTest,
    ::testing::Values(
        WaitEnding{"FailsToShow",
                   [](ads::ScriptedInterstitialAd& ad, std::function<void()> waitForShow) {
                       waitForShow();
                       ASSERT_TRUE(ad.FailToShow({3, "no fill"}));
                   },
                   false, "Interstitial fail to show"},
        WaitEnding{"ExpiresDuringTheWait",
                   [](ads::ScriptedInterstitialAd& ad, std::function<void()> waitForShow) {
                       ad.SetShowable(false);
                       waitForShow();
                       EXPECT_EQ(ad.showCount(), 0);
                   },
                   true, "Show Interstitial"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, RequestInterstitialLoadsOnlyWhenNoShowableAdIsThereOrOnItsWay) {
    InitializeAdsReady();
    ASSERT_EQ(sdk.pendingInterstitialLoads(), 1u);
    controller().RequestInterstitial();
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 1u) << "one load in flight at a time";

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

    first->SetShowable(false);
    controller().RequestInterstitial();
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(controller().interstitial, nullptr);
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 1u);
}

TEST_F(AdsManagerTest, SkipCounterLetsTheFirstRequestsPassWithoutLoading) {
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
    controller().show_interstitial_ad = false;
    controller().ShowInterstitial();
    controller().RequestInterstitial();
    RealSeconds(1.5);
    EXPECT_EQ(ad->showCount(), 0);
    EXPECT_FALSE(loadingPanel().activeSelf());
    EXPECT_EQ(sdk.pendingInterstitialLoads(), 0u);
}

// --- Banner ----------------------------------------------------------------------------------

TEST_F(AdsManagerTest, BannerWishedForBeforeItLoadsAppearsWithItsBackdropOnLoad) {
    controller().ShowBanner();
    InitializeAdsReady();
    auto view = sdk.lastBannerView();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(backdrop().activeSelf());

    ASSERT_TRUE(view->CompleteLoad());
    EXPECT_TRUE(view->visible());
    EXPECT_TRUE(backdrop().activeSelf());

    controller().HideBanner();
    EXPECT_FALSE(view->visible());
    EXPECT_FALSE(backdrop().activeSelf());
    controller().ShowBanner();
    EXPECT_TRUE(view->visible());
    EXPECT_TRUE(backdrop().activeSelf());
}

TEST_F(AdsManagerTest, BannerHiddenWhileLoadingStaysHiddenOnLoad) {
    InitializeAdsReady();
    controller().ShowBanner();
    controller().HideBanner();
    ASSERT_TRUE(sdk.lastBannerView()->CompleteLoad());
    EXPECT_FALSE(sdk.lastBannerView()->visible());
    EXPECT_FALSE(backdrop().activeSelf());
    EXPECT_TRUE(controller().isBannerLoaded);
}

TEST_F(AdsManagerTest, BannersSwitchedOffRemotelyOnlyHideTheBackdrop) {
    InitializeAdsReady();
    ASSERT_TRUE(sdk.lastBannerView()->CompleteLoad());
    controller().HideBanner();
    controller().show_banner_ad = false;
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

    world.RunFor(24.0);
    EXPECT_EQ(sdk.bannerViews().size(), 1u);
    world.RunFor(1.5);
    ASSERT_EQ(sdk.bannerViews().size(), 2u) << "25 s with the remote defaults";

    // The values the controller starts with, before any remote value arrives.
    controller().banner_ad_refresh_rate = 10.0f;
    controller().banner_ad_retry_delay = 120.0f;
    ASSERT_TRUE(sdk.lastBannerView()->FailLoad({2, "network"}));
    world.RunFor(129.0);
    EXPECT_EQ(sdk.bannerViews().size(), 2u);
    world.RunFor(1.5);
    EXPECT_EQ(sdk.bannerViews().size(), 3u) << "the retry repeats while loads fail";
}

// --- Clicks and analytics --------------------------------------------------------------------

TEST_F(AdsManagerTest, ClicksAreSentOnceTheAnalyticsCheckHasPassed) {
    analytics.WaitForPendingChecks();
    world.Frame();
    ASSERT_TRUE(controller().IsAnalyticsInitialize);
    EXPECT_TRUE(crashLog.reportsUncaughtExceptionsAsFatal());
    ASSERT_TRUE(controller().app.has_value());

    auto ad = LoadInterstitial();
    controller().ShowInterstitial();
    RealSeconds(1.1);
    ASSERT_TRUE(ad->Click());
    ASSERT_TRUE(sdk.bannerViews().front()->CompleteLoad());
    controller().ShowBanner();
    ASSERT_TRUE(sdk.bannerViews().front()->Click());

    const std::vector<std::string> expected{"ad_interstitial_clicked", "user_clicked_ad",
                                            "ad_banner_clicked", "user_clicked_ad"};
    EXPECT_EQ(analyticsEvents(), expected);
    std::vector<std::string> traced;
    for (const auto& e : world.Trace("analytics")) traced.push_back(e["event"]);
    EXPECT_EQ(traced, expected);
}

TEST(AdsManagerAnalyticsTest, FailedAnalyticsCheckLogsTheStatusAndSendsNoClickEvents) {
    World world;
    const auto blocker = world.dataDir() / "not-a-folder";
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
        logged |= e["level"] == "error" &&
                  e["text"] == "Could not resolve all analytics dependencies: StorageUnavailable";
    }
    EXPECT_TRUE(logged);

    controller.InitializeAds();
    sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready));
    world.RunFor(0.25);
    auto ad = sdk.CompleteInterstitialLoad();
    controller.ShowInterstitial();
    world.Frame(70);
    ASSERT_TRUE(ad->Click());
    EXPECT_THAT(world.Trace("analytics"), IsEmpty());
}

// --- Answers that come after the controller is gone --------------------------------------------

using analytics::HeldAnalytics;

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

void InitializeReady(Live& live) {
    live.controller.InitializeAds();
    ASSERT_TRUE(
        live.sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready)));
    live.world.RunFor(0.25);
}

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
         return [&sdk = live.sdk] { return sdk.CompleteInterstitialLoad() != nullptr; };
     }},
    {"BannerLoad",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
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
         view->CompleteLoad();
         live.controller.ShowBanner();
         return [view] { return view->Click(); };
     }},
    {"InterstitialClose",
     [](Live& live) -> std::function<bool()> {
         InitializeReady(live);
         auto ad = live.sdk.CompleteInterstitialLoad();
         live.controller.ShowInterstitial();
         live.world.Frame(kFramesPerSecond + 10);
         return [ad] { return ad->Close(); };
     }},
    {"AnalyticsCheckOnItsWorker",
     [](Live& live) -> std::function<bool()> {
         return [done = std::move(live.analytics.pending)] {
             if (!done) return false;
             std::thread(done, analytics::DependencyStatus::Available).join();
             return true;
         };
     }},
};

enum class Gone { NodeDestroyed, EngineTornDown };

class LateAnswerTest : public ::testing::TestWithParam<std::tuple<LateAnswer, Gone>> {};

// Under the address sanitizer a handler that reaches the freed controller ends the run here.
TEST_P(LateAnswerTest, ReachesNothingOnceTheControllerIsGone) {
    const auto& [late, gone] = GetParam();
    ads::ScriptedAdSdk sdk;  // a platform SDK lives as long as the process
    std::optional<World> world(std::in_place);
    HeldAnalytics analytics{world->engine().trace()};  // logs nothing, so it may outlive the trace
    world->engine().services().Set<ads::AdSdk>(&sdk);
    world->engine().services().Set<analytics::Analytics>(&analytics);
    world->engine().RegisterScene("controller", BuildControllerScene);
    world->LoadScene("controller");
    world->Frame();
    Live live{*world, sdk, analytics, *AdsManager::instance};
    const std::function<bool()> answer = late.leave(live);
    ASSERT_TRUE(answer) << "nothing left to answer";

    if (gone == Gone::NodeDestroyed) {
        world->engine().Destroy(AdsManager::instance->node());
        world->Frame();
    } else {
        world.reset();
    }
    ASSERT_EQ(AdsManager::instance, nullptr);
    const auto callsBefore = sdk.calls().size();
    const auto placementsBefore = world ? AdOperations(*world).size() : 0;

    EXPECT_TRUE(answer()) << "the service could still raise it";
    if (world) {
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
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Gone::NodeDestroyed
                                         ? "AfterItsNodeIsDestroyed"
                                         : "AfterTheEngineIsGone");
                         });

}  // namespace
