// Family mode's ads as a child meets them: every request child-directed and never personalised,
// no consent form, no app-open ad at the start or on coming back to the game, and an
// interstitial that can be closed at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/ads/LocalAdNetwork.h"
#include "platform/consent/ConsentForm.h"
#include "platform/consent/LocalConsent.h"
#include "scenes/SceneKit.h"
#include "scenes/ScreensAssets.h"
#include "services/AdsManager.h"
#include "services/BuildSettings.h"
#include "support/ConsentedAds.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedRemoteConfig.h"
#include "support/World.h"

namespace {

using testing_support::kFrameSlack;
using testing_support::World;
using Strings = std::vector<std::string>;

// A screen of the game with the ad controller and two controls a screen may carry: one asks for a
// rewarded ad to keep for later, one shows the interstitial.
void BuildAdsRoom(engine::Node& root) {
    engine::Node& canvas = scenes::AddScreenBase(root, "background-menu");
    scenes::SceneKit::AddButton(canvas, "rewardButton", {400, 300}, {250, 170}, "gate-answer", [] {
        if (AdsManager::instance) AdsManager::instance->FristRequestRewardedAd();
    });
    scenes::SceneKit::AddButton(canvas, "interstitialButton", {1500, 300}, {250, 170},
                                "gate-answer", [] {
                                    if (AdsManager::instance)
                                        AdsManager::instance->ShowInterstitial();
                                });
}

bool FamilySafe(const std::string& creative) {
    const auto all = ads::LocalCreatives();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const ads::LocalCreative& c) { return c.id == creative; });
    return it != all.end() && it->familySafe;
}

// A world with the build settings in place, family mode on or off as the test says.
class AdsWorld {
  public:
    explicit AdsWorld(bool familyMode) {
        settings = ShippedBuildSettings();
        settings.familyMode = familyMode;
        world.engine().services().Set<BuildSettings>(&settings);
        world.engine().RegisterScene("ads-room", BuildAdsRoom);
        // The treatment, as far as the ads see it: after it, full-screen ads may show a child.
        world.engine().RegisterScene("6-MainGame", BuildAdsRoom);
    }
    ~AdsWorld() { EXPECT_EQ(world.AssetWarnings(), Strings{}); }

    World world;
    BuildSettings settings;
};

// Each case runs with family mode on and off: off, the game behaves as it always has.
class EitherMode : public ::testing::TestWithParam<bool> {
  protected:
    const bool family = GetParam();
    AdsWorld w{family};
    World& world = w.world;
};

INSTANTIATE_TEST_SUITE_P(Mode, EitherMode, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "FamilyMode" : "Off");
});

// ---------------------------------------------------------------------------------------------
// The marks on every request

TEST_P(EitherMode, EveryRequestIsChildDirectedAndNeverPersonalisedInFamilyMode) {
    w.settings.usingMREC = true;
    remoteconfig::ScriptedRemoteConfig remote{world.engine()};
    remote.SetServerValue("show_mrec_ad", "true");
    // The player consented in an earlier run: outside family mode, ads may be personalised.
    testing_support::ConsentedAds ads(w.world);
    world.LoadScene("ads-room");
    world.Frame();
    ASSERT_TRUE(ads.AnswerStart());
    world.RunFor(10.5);  // the banner, the interstitial, then the MREC at 10 s
    world.Tap(world.Get("canvas/rewardButton"));
    world.Frame();

    // Each format's request, as the SDK received it.
    auto banner = [&](ads::AdSize::Kind kind) -> const ads::AdRequest* {
        for (const auto& view : ads.sdk.bannerViews())
            if (view->size().kind == kind && view->loadCount() > 0) return &view->lastRequest();
        return nullptr;
    };
    auto fullScreen = [&](const std::string& call) -> const ads::AdRequest* {
        std::size_t load = 0;
        for (const std::string& c : ads.sdk.calls()) {
            if (c.rfind("Load", 0) != 0) continue;
            if (c.rfind(call, 0) == 0) return &ads.sdk.fullScreenRequests()[load];
            ++load;
        }
        return nullptr;
    };
    const struct {
        const char* format;
        std::function<const ads::AdRequest*()> request;
    } formats[] = {
        {"banner", [&] { return banner(ads::AdSize::Kind::Banner); }},
        {"mrec", [&] { return banner(ads::AdSize::Kind::MediumRectangle); }},
        {"interstitial", [&] { return fullScreen("LoadInterstitialAd"); }},
        {"rewarded", [&] { return fullScreen("LoadRewardedAd"); }},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        const ads::AdRequest* request = f.request();
        ASSERT_NE(request, nullptr) << "never requested";
        EXPECT_EQ(request->childDirected, family);
        EXPECT_EQ(request->personalisation, family ? ads::Personalisation::NonPersonalised
                                                   : ads::Personalisation::Personalised);
    }
}

// ---------------------------------------------------------------------------------------------
// App-open ads

// The pre-loading screen still waits its 6 + 4 s; in family mode it asks for no ad on the way, and
// neither does coming back to the game.
TEST_P(EitherMode, NoAppOpenAdAtThePreLoadingScreenOrOnComingBackAndTheMenuStillComesAtTenSeconds) {
    world.engine().RegisterScene("2-MainMenu", [](engine::Node&) {});
    testing_support::ConsentedAds ads(world);
    ads.sdk.FollowWindowFocus(world.engine().application());
    auto appOpenLoads = [&] {
        return std::count_if(ads.sdk.calls().begin(), ads.sdk.calls().end(),
                             [](const std::string& c) { return c.rfind("LoadAppOpenAd", 0) == 0; });
    };

    world.LoadScene("1-PreLoading");
    const double start = world.now();
    world.Frame();
    ASSERT_TRUE(ads.AnswerStart());
    bool held = false;
    world.RunUntil(
        [&] {
            if (ads.sdk.pendingAppOpenLoads() > 0) ads.sdk.FailAppOpenLoad({3, "no fill"});
            held = held || world.engine().timeScale() != 1.0;
            return world.FirstTime("scene", "name", "2-MainMenu", start) >= 0;
        },
        20);  // real time: the 6 s wait for an ad stands game time still
    const double menu = world.FirstTime("scene", "name", "2-MainMenu", start);
    ASSERT_GE(menu, 0);
    EXPECT_NEAR(menu - start, 10.0, kFrameSlack);
    EXPECT_EQ(held, !family) << "a full-screen wait holds the game only when an ad is asked for";
    EXPECT_EQ(appOpenLoads(), family ? 0 : 1);

    // The player leaves the game and comes back: the window loses its focus and regains it.
    world.RunFor(3.5);
    world.engine().input().QueueFocus(false);
    world.Frame();
    world.engine().input().QueueFocus(true);
    world.Frame();
    world.RunFor(1.0);
    EXPECT_EQ(appOpenLoads(), family ? 0 : 2);
    if (family) {
        EXPECT_EQ(world.engine().timeScale(), 1.0);
        EXPECT_FALSE(world.Get("AdsManager/loadingAdPanel").activeSelf());
        for (const auto& e : world.Trace("ad"))
            EXPECT_NE(e.value("operation", ""), "RequestAppOpenAd");
    }
    ads.sdk.StopFollowingWindowFocus();
}

// ---------------------------------------------------------------------------------------------
// Consent

// A first start in the EEA: the form waits for an answer, unless the player is tagged under age,
// which family mode does; then ads may be requested at once, never personalised.
TEST_P(EitherMode, TheConsentRequestIsUnderAgeAndNoFormShowsInFamilyMode) {
    ASSERT_EQ(w.settings.consentDebugGeography, consent::DebugGeography::EEA);
    World& world = w.world;
    consent::LocalConsent consentSdk(world.engine(), world.dataDir());
    ads::ScriptedAdSdk sdk;
    world.engine().services().Set<consent::ConsentSdk>(&consentSdk);
    world.engine().services().Set<ads::AdSdk>(&sdk);
    world.LoadScene("ads-room");
    world.RunFor(1.0);

    std::vector<nlohmann::json> updates;
    bool formShown = false;
    for (const auto& e : world.Trace("consent")) {
        if (e.value("op", "") == "update") updates.push_back(e);
        formShown = formShown || e.value("op", "") == "form";
    }
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].value("underAge", !family), family);
    EXPECT_EQ(formShown, !family);
    EXPECT_EQ(world.Find(consent::ConsentForm::kNodeName) != nullptr, !family);
    EXPECT_EQ(consentSdk.CanRequestAds(), family);
    EXPECT_FALSE(consentSdk.IsPersonalised());
    EXPECT_EQ(std::count(sdk.calls().begin(), sdk.calls().end(), "Initialize"), family ? 1 : 0)
        << "the ads start without an answer only in family mode";

    world.engine().services().Set<ads::AdSdk>(nullptr);
    world.engine().services().Set<consent::ConsentSdk>(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The local ad network

TEST_P(EitherMode,
       TheInterstitialsCloseButtonShowsAtOnceInFamilyModeAndAfterThreeSecondsOtherwise) {
    std::ofstream(world.dataDir() / consent::LocalConsent::kFile) << R"({"answer": "consent"})";
    auto consentSdk = std::make_unique<consent::LocalConsent>(world.engine(), world.dataDir());
    auto network = std::make_unique<ads::LocalAdNetwork>(world.engine(), w.settings.localAds);
    world.engine().services().Set<consent::ConsentSdk>(consentSdk.get());
    world.engine().services().Set<ads::AdSdk>(network.get());
    world.LoadScene("6-MainGame");
    auto loaded = [&] {
        for (const auto& e : world.Trace("adsdk"))
            if (e.value("format", "") == "interstitial" && e.value("event", "") == "loaded")
                return e;
        return nlohmann::json();
    };
    ASSERT_TRUE(world.RunUntil([&] { return !loaded().is_null(); }, 5.0));
    EXPECT_EQ(loaded().value("childDirected", !family), family);
    EXPECT_TRUE(!family || FamilySafe(loaded().value("creative", ""))) << loaded();

    world.Tap(world.Get("canvas/interstitialButton"));
    ASSERT_TRUE(world.RunUntil([&] { return world.Find("LocalAd") != nullptr; }, 2.0));
    const double shown = world.engine().time().realTime;
    engine::Node& close = world.Get("LocalAd/closeButton");
    EXPECT_EQ(close.activeSelf(), family);
    ASSERT_TRUE(world.RunUntil([&] { return close.activeSelf(); }, 4.0));
    EXPECT_NEAR(world.engine().time().realTime - shown, family ? 0.0 : 3.0, kFrameSlack);
    world.Tap(close);
    world.Frame(2);
    EXPECT_EQ(world.Find("LocalAd"), nullptr);
    EXPECT_EQ(world.engine().timeScale(), 1.0) << "the game runs again";

    world.engine().services().Set<ads::AdSdk>(nullptr);
    world.engine().services().Set<consent::ConsentSdk>(nullptr);
    network.reset();
}

TEST(LocalCreatives, AChildDirectedRequestIsServedOnlyFamilySafeOnesInEveryFormat) {
    World world;
    ads::LocalAdSettings settings;
    settings.banner.loadLatency = settings.mrec.loadLatency = 0.0;
    settings.interstitial.loadLatency = settings.rewarded.loadLatency = 0.0;
    settings.appOpen.loadLatency = 0.0;
    ads::LocalAdNetwork network(world.engine(), settings);
    auto banner = network.CreateBannerView("b", ads::AdSize::Banner(), ads::AdPosition::Bottom);
    auto mrec =
        network.CreateBannerView("m", ads::AdSize::MediumRectangle(), ads::AdPosition::Center);
    std::vector<std::shared_ptr<ads::FullScreenAd>> kept;
    auto keep = [&](auto ad, auto) { kept.push_back(ad); };
    for (bool childDirected : {true, false, true}) {
        ads::AdRequest request;
        request.childDirected = childDirected;
        const std::size_t since = world.Trace("adsdk").size();
        for (int round = 0; round < 2 * static_cast<int>(ads::LocalCreatives().size()); ++round) {
            banner->LoadAd(request);
            world.Frame();
            mrec->LoadAd(request);
            world.Frame();
            network.LoadInterstitialAd("i", request, keep);
            network.LoadRewardedAd("r", request, keep);
            network.LoadAppOpenAd("a", engine::Orientation::Landscape, request, keep);
            world.Frame(2);
        }
        std::map<std::string, std::set<std::string>> served;
        const auto trace = world.Trace("adsdk");
        for (std::size_t i = since; i < trace.size(); ++i)
            if (trace[i].value("event", "") == "loaded")
                served[trace[i]["format"]].insert(trace[i].value("creative", ""));
        ASSERT_EQ(served.size(), 5u);
        for (const auto& [format, creatives] : served) {
            SCOPED_TRACE(format + (childDirected ? " child-directed" : " general"));
            const bool allSafe = std::all_of(creatives.begin(), creatives.end(), FamilySafe);
            EXPECT_EQ(allSafe, childDirected) << "a general request is served every creative";
            EXPECT_GT(creatives.size(), 1u) << "the creatives are served in turn";
        }
    }
    EXPECT_FALSE(kept.empty());
}

}  // namespace
