#include "scenes/AdsManagerAsset.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ScreenAnchor.h"
#include "platform/engine/Text.h"
#include "scenes/SceneKit.h"
#include "services/AdsManager.h"
#include "services/CrossPromo.h"
#include "services/GDPRScript.h"
#include "services/OptionalServices.h"
#include "services/RemoteConfigLoader.h"

namespace scenes {
namespace {

// The controller's scene settings come from the build settings the program was started with.
void ApplyBuildSettings(AdsManager& ads, const BuildSettings& s) {
    ads.adAppID = s.adAppID;
    ads.adBannerID = s.adBannerID;
    ads.adRewardedID = s.adRewardedID;
    ads.adAppOpenAdID = s.adAppOpenAdID;
    ads.adInterstitialID1 = s.adInterstitialID1;
    ads.adBannerMRECID = s.adBannerMRECID;
    ads.selectStore = static_cast<Stores>(s.selectStore);
    ads.usingBannerAd = s.usingBannerAd;
    ads.usingMREC = s.usingMREC;
    ads.MRECBannerPosition = s.MRECBannerPosition;
    ads.isUsingAdaptiveBanner = s.isUsingAdaptiveBanner;
    ads.selectAdPosition = s.selectAdPosition;
    ads.IsDebuging = s.IsDebuging;
    ads.links = s.links;
    ads.platform = s.platform;
    ads.familyMode = s.familyMode;
}

}  // namespace

engine::Node* AddAdsManager(engine::Node& parent) {
    engine::Node* node = SceneKit::Group(parent, "AdsManager");
    node->SetPosition({960, 540, 0});
    auto* ads = node->AddComponent<AdsManager>();
    const auto* settings = parent.engine().services().Get<BuildSettings>();
    const BuildSettings& build = settings ? *settings : ShippedBuildSettings();
    ApplyBuildSettings(*ads, build);

    // The loading panel covers the screen while a full-screen ad is awaited or shown; the no-ad
    // card shows for a moment when a rewarded ad cannot be had.
    engine::Node* loading =
        SceneKit::Add(*node, "loadingAdPanel", {960, 540}, {1920, 1080}, "ad-loading-panel", false);
    SceneKit::Add(*loading, "text", {960, 575}, {700, 110})
        ->AddComponent<engine::Text>(
            node->engine().words().Tr("while an advertisement loads", "Loading ad..."), 60.0f)
        ->SetColor({1, 1, 1, 1});
    engine::Node* noAd =
        SceneKit::Add(*node, "noAdAvailablePanel", {960, 540}, {900, 200}, "ad-no-ad-card", false);
    SceneKit::Add(*noAd, "text", {1020, 540}, {700, 120})
        ->AddComponent<engine::Text>(
            node->engine().words().Tr("when no advertisement can be shown", "No ad available"),
            56.0f)
        ->SetColor({0.15f, 0.12f, 0.12f, 1});
    engine::ScreenAnchor::Attach(
        *SceneKit::Add(*node, "BannerBackImage", {960, 45}, {1920, 90}, "ad-notice", false),
        {0, -1});
    // The loader lives as long as the controller that starts it, and persists with it.
    auto* loader = SceneKit::Group(*node, "RC")->AddComponent<RemoteConfigLoader>();
    loader->platform = build.platform;
    // The promotion reads its links again after every save of remote values, before the
    // controller's own listener (added in its start step) reloads the ad switches.
    loader->AddOnSavedListener([] { CallCrossPromoIfPresent(&CrossPromo::GetStoreLink); });

    ads->loadingAdPanel = loading;
    ads->noAdAvailablePanel = noAd;
    ads->BannerBackImage = node->GetChild(2);
    ads->RC = loader;
    auto* consentController = SceneKit::Group(*node, "GDPRScript")->AddComponent<GDPRScript>();
    consentController->debugGeography = build.consentDebugGeography;
    consentController->testDeviceHashedId = build.testDeviceHashedId;
    consentController->tagForUnderAgeOfConsent = build.familyMode;
    ads->_consentController = consentController;
    return node;
}

}  // namespace scenes
