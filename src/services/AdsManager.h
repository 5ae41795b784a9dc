#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/AdSdk.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "services/BuildSettings.h"

namespace engine {
class Node;
}
class GDPRScript;
class RemoteConfigLoader;

// The publisher accounts; each selects a privacy-policy page and a developer page.
enum class Stores {
    Account0,
    Account1,
    Account2,
    Account3,
    Account4,
    Account5,
    Account6,
    Account7,
    Account8,
    Account9,
    Account10
};

using RewardMethod = std::function<void()>;

// The one persistent advertising controller. Screens reach it through `instance` (by way of
// AdsManagerIfPresent); no screen talks to the ad SDK itself. Every SDK completion and ad event
// arrives on the main thread. Its definitions are split by concern: AdsManager.cpp (life cycle,
// analytics, remote values, start-up and consent), AdsManagerBanners.cpp, AdsManagerFullScreen.cpp
// (the full-screen waits, interstitial, rewarded), AdsManagerAppOpen.cpp, AdsManagerLinks.cpp.
class AdsManager : public engine::Behaviour {
  public:
    static AdsManager* instance;

    // Scene settings and state, in the order the controller declares them.
    std::string adAppID;
    std::string adBannerID;
    std::string adRewardedID;
    std::string adAppOpenAdID;
    std::string adInterstitialID1;
    std::string adBannerMRECID;
    bool isInterstitial1Loading = false;
    Stores selectStore = Stores::Account0;
    bool usingBannerAd = true;
    bool usingMREC = false;
    ads::AdPosition MRECBannerPosition = ads::AdPosition::Center;
    bool isUsingAdaptiveBanner = false;
    ads::AdPosition selectAdPosition = ads::AdPosition::Bottom;
    engine::Orientation appOpenAdOrientation = engine::Orientation::Landscape;
    // The two panels and the backdrop are children of the controller's node, so they persist with
    // it.
    engine::Node* loadingAdPanel = nullptr;
    engine::Node* noAdAvailablePanel = nullptr;
    engine::Node* BannerBackImage = nullptr;
    std::string sName;
    bool isShowingAd = false;
    bool isBannerShowing = false;
    bool isMRECShowing = false;
    bool bannerhiddenforappopen = false;
    std::shared_ptr<ads::BannerView> bannerView;
    std::shared_ptr<ads::BannerView> bannerMREC;
    std::shared_ptr<ads::InterstitialAd> interstitial;
    std::shared_ptr<ads::AppOpenAd> appOpenAd;
    std::shared_ptr<ads::RewardedAd> rewardedAd;
    bool showAppOpenAd = true;
    bool isAdsInitialized = false;
    bool userGrantedReward = false;
    RewardMethod rewardMethod;
    bool isMrecAllowedToRequestAd = true;
    bool IsDebuging = false;
    // The consent behaviour, on a child of the controller's node.
    GDPRScript* _consentController = nullptr;
    std::atomic<bool> IsAnalyticsInitialize{false};
    // The loader started once the analytics check has finished; a child of the controller's node.
    RemoteConfigLoader* RC = nullptr;
    bool show_appopen_ad = true;
    bool show_banner_ad = true;
    bool show_interstitial_ad = true;
    bool show_rewarded_ad = true;
    bool show_mrec_ad = false;
    float banner_ad_retry_delay = 120.0f;
    float banner_ad_refresh_rate = 10.0f;
    float mrec_ad_retry_delay = 120.0f;
    float mrec_ad_refresh_rate = 10.0f;
    bool Only_One_AppOpen_Ad_Req_Allow = false;
    bool isBannerLoaded = false;
    bool Only_One_Rewarded_Ad_Req_Allow = false;
    std::optional<analytics::AppHandle> app;
    // Build settings without a field of their own above: the pages the link operations open, the
    // platform the build behaves as, and family mode (every request child-directed and never
    // personalised, no app-open ad).
    StoreLinks links;
    BuildPlatform platform = BuildPlatform::Android;
    bool familyMode = false;

    AdsManager();

    void Awake() override;
    void Start() override;
    // The reward flag lives for the rest of the frame in which the reward was earned.
    void LateUpdate() override;
    void OnDestroy() override;

    void AnalyticsInitialize();
    void InitializeAds();
    // Gathers consent on every start; ads are initialised once consent allows requests.
    void InitializeAdsConsent();
    void AnalyticsLogEvent(const std::string& LogEvent);
    void AnalyticsLogEventInGame(const std::string& Log1, const std::string& Log2,
                                 const std::string& Log3);
    void AnalyticsLogEventInGame(const std::string& Log1);
    // Reloads the remote switches and the banner and MREC delays from the key-value store.
    void UpdatedRemoteKeys();

    void RequestBanner();
    void ShowBanner();
    void HideBanner();

    // The medium rectangle. Its request waits for no initialisation: only the remote switch and
    // the gate (closed while a load is in flight) hold it.
    void RequestMREC();
    void ShowMREC();
    void HideMREC();

    void RequestInterstitial();
    bool AdIsReady() const;
    // Family mode shows no full-screen ad before the child has reached the treatment, the first
    // screen where a child plays, in this run: the interstitial and the rewarded ad wait for it.
    bool FullScreenHeldForChild() const { return familyMode && !childHasPlayed_; }
    void ShowInterstitial();
    // On the first remote save of the first run, the interstitial skip counter starts from
    // "interstitial_after_attempt".
    void AfterAttemptInterstitial();

    // The app-open ad after the start-up screen, unless the stored "notOpeningFirstTime" holds it
    // back; and the request itself, which stops at its guards while no ad can be loaded. Family
    // mode asks for none.
    void ShowAppOpenAd();
    void RequestAppOpenAd();
    // Told by the ad SDK's app-state notifier; coming back to the foreground asks for an app-open
    // ad.
    void OnAppStateChanged(ads::AppState state);

    // A rewarded ad asked for now: the loading panel stays up 7.5 s whatever the load does, then
    // the ad shows, or the no-ad panel does.
    void FetchAndCheckRewardedAd(const std::string& rewardID);
    void RequestRewardedAd();
    // Loads a rewarded ad for a later request, showing nothing.
    void FristRequestRewardedAd();
    void GetReward();

    // Links that leave the app: the publisher's privacy-policy and developer pages, the app's
    // store page.
    void PrivacyPolicy();
    void MoreGames();
    void RateUs();

  private:
    // The SDK and the analytics check may answer after this controller is gone; their callbacks
    // hold this token and do nothing once it has expired.
    template <typename F>
    auto WhileAlive(F f);

    ads::AdSdk* sdk() const;
    analytics::Analytics* analyticsService() const;
    void Breadcrumb(std::string_view text) const;
    // A click: its analytics event (then "user_clicked_ad") and its breadcrumb.
    std::function<void()> ClickHandler(std::string event, std::string breadcrumb);
    // The ad counts of one format ("banner", "mrec", "interstitial", "rewarded", "appopen"):
    // `event` is ad_request, ad_fill or ad_impression, logged with the format as its "placement"
    // (a click is the format's own ad_<format>_clicked, from ClickHandler).
    void CountAd(std::string_view event, std::string_view format) const;
    std::function<void()> ImpressionHandler(std::string format);
    // Keeps a loaded full-screen ad in `slot` and returns true; an unshown ad it replaces is
    // destroyed. On a load error, writes the failure breadcrumb and returns false.
    template <typename Ad>
    bool KeepLoaded(std::shared_ptr<Ad>& slot, std::shared_ptr<Ad> ad,
                    const std::optional<ads::AdError>& error, std::string_view debugName,
                    std::string_view failureBreadcrumb, std::string_view format);
    void Debug(std::string_view text) const;
    void TracePlacement(std::string_view operation) const;
    void OpenLink(std::string_view operation, const std::string& url) const;

    void OnAdsInitialized(const ads::InitializationStatus& status);
    void OnConsentGathered(const std::optional<std::string>& error);
    void FinishAnalyticsInitialize(analytics::DependencyStatus status);

    void RegisterBannerEvents(ads::BannerView& view);
    void OnBannerLoaded(const ads::BannerView* view);
    void OnBannerLoadFailed(const ads::BannerView* view, const ads::AdError& error);
    void SetBannerBackdrop(bool on) const;

    void OnInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                              const std::optional<ads::AdError>& error);
    void RegisterInterstitialEvents(ads::InterstitialAd& ad);
    void OnInterstitialGone(const ads::InterstitialAd* ad, std::string_view breadcrumb);

    void RegisterMrecEvents(ads::BannerView& view);
    void OnMrecLoaded(const ads::BannerView* view);
    void OnMrecLoadFailed(const ads::BannerView* view, const ads::AdError& error);

    void OnAppOpenAdLoaded(std::shared_ptr<ads::AppOpenAd> ad,
                           const std::optional<ads::AdError>& error);
    void RegisterAppOpenAdEvents(ads::AppOpenAd& ad);
    void OnAppOpenAdClosed(const ads::AppOpenAd* ad);
    void OnAppOpenAdFailedToShow(const ads::AppOpenAd* ad, const ads::AdError& error);

    void LoadRewardedAd();
    void OnRewardedAdLoaded(std::shared_ptr<ads::RewardedAd> ad,
                            const std::optional<ads::AdError>& error);
    void RegisterRewardedAdEvents(ads::RewardedAd& ad);
    void OnRewardedAdGone(const ads::RewardedAd* ad, bool failed, std::string_view breadcrumb);

    // Every request carries the consent answer: personalised or not (never in family mode), and
    // in family mode the child-directed mark. The MREC builds its request with the SDK's builder,
    // the others take a plain one.
    ads::Personalisation RequestPersonalisation() const;
    ads::AdRequest PlainRequest() const;

    // The full-screen wait: the loading panel is up and game time stands still.
    void BeginFullScreenWait();
    void EndFullScreenWait();
    engine::Routine ShowingInterstitial();
    engine::Routine ShowRewardedAd();
    engine::Routine ShowAppOpenAdAvailable();
    engine::Routine PermitAppOpenAdShow();
    engine::Routine HideNoAdPanel();

    // The SDK's initialisation has been asked for and has not answered yet.
    bool adsInitializing_ = false;
    // A full-screen wait has begun and not ended: the time scale is 0 on this controller's behalf.
    bool fullScreenWaitOpen_ = false;
    // The treatment scene has been on screen in this run (see FullScreenHeldForChild).
    bool childHasPlayed_ = false;
    ads::AppStateNotifier::Subscription appStateListener_;
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};
