#include "services/AdsManager.h"

#include <spdlog/spdlog.h>

#include <utility>

#include "platform/analytics/CrashLog.h"
#include "platform/consent/ConsentSdk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/store/KeyValueStore.h"
#include "services/GDPRScript.h"
#include "services/RemoteConfigLoader.h"

AdsManager* AdsManager::instance = nullptr;

template <typename F>
auto AdsManager::WhileAlive(F f) {
    return [alive = std::weak_ptr<char>(lifetime_), f = std::move(f)](auto&&... args) {
        if (alive.lock()) f(std::forward<decltype(args)>(args)...);
    };
}

AdsManager::AdsManager() {
    // Exposed by name: delayed calls and scene-asset bindings reach the controller through these.
    const std::pair<const char*, void (AdsManager::*)()> operations[] = {
        {"InitializeAds", &AdsManager::InitializeAds},
        {"RequestBanner", &AdsManager::RequestBanner},
        {"ShowBanner", &AdsManager::ShowBanner},
        {"HideBanner", &AdsManager::HideBanner},
        {"RequestInterstitial", &AdsManager::RequestInterstitial},
        {"ShowInterstitial", &AdsManager::ShowInterstitial},
        {"ShowAppOpenAd", &AdsManager::ShowAppOpenAd},
        {"RequestAppOpenAd", &AdsManager::RequestAppOpenAd},
        {"PrivacyPolicy", &AdsManager::PrivacyPolicy},
        {"MoreGames", &AdsManager::MoreGames},
        {"RateUs", &AdsManager::RateUs},
    };
    for (const auto& [name, op] : operations) Expose(name, [this, op = op] { (this->*op)(); });
}

// ---------------------------------------------------------------------------------------------
// Life cycle

void AdsManager::Awake() {
    if (instance) {
        // The controller of an earlier scene lives on; this copy never takes a call.
        engine().Destroy(node());
        return;
    }
    instance = this;
    engine().MarkPersistent(node());
    engine().application().SetKeepScreenAwake(true);
}

void AdsManager::Start() {
    // The remote configuration starts from here; a controller without its loader is a broken asset.
    if (!RC) engine::Fatal("scene asset broken: AdsManager at '" + node()->Path() + "' has no RC");
    appOpenAdOrientation = engine().application().orientation();
    AnalyticsInitialize();
    // An answer kept from an earlier run allows requests before the flow below has asked again.
    if (auto* consentSdk = engine().services().Get<consent::ConsentSdk>();
        consentSdk && consentSdk->CanRequestAds()) {
        spdlog::info("InitializeSDK-FROMAdsManager");
        InitializeAds();
    }
    InitializeAdsConsent();
}

void AdsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    lifetime_.reset();
}

// ---------------------------------------------------------------------------------------------
// Services

ads::AdSdk* AdsManager::sdk() const { return engine().services().Get<ads::AdSdk>(); }

analytics::Analytics* AdsManager::analyticsService() const {
    return engine().services().Get<analytics::Analytics>();
}

void AdsManager::Breadcrumb(std::string_view text) const {
    if (auto* crashLog = engine().services().Get<analytics::CrashLog>()) crashLog->Log(text);
}

void AdsManager::Debug(std::string_view text) const {
    if (IsDebuging) spdlog::info("{}", text);
}

void AdsManager::TracePlacement(std::string_view operation) const {
    engine().trace().Write("ad", {{"operation", operation}});
}

// ---------------------------------------------------------------------------------------------
// Analytics

// The check answers on a worker thread, which may outlive this controller: its answer is handed to
// the main thread's queue and does its steps there, only while the controller lives.
void AdsManager::AnalyticsInitialize() {
    auto* service = analyticsService();
    if (!service) {
        spdlog::error("no analytics service: analytics events are not sent");
        RC->RemoteConfigInit();
        return;
    }
    service->CheckDependencies([queue = engine().mainThreadQueue(),
                                finish = WhileAlive([this](analytics::DependencyStatus status) {
                                    FinishAnalyticsInitialize(status);
                                })](analytics::DependencyStatus status) {
        queue->Post([finish, status] { finish(status); });
    });
}

void AdsManager::FinishAnalyticsInitialize(analytics::DependencyStatus status) {
    auto* service = analyticsService();
    if (status == analytics::DependencyStatus::Available && service) {
        app = service->DefaultApp();
        if (auto* crashLog = engine().services().Get<analytics::CrashLog>()) {
            crashLog->SetReportUncaughtExceptionsAsFatal(true);
        }
        IsAnalyticsInitialize = true;
    } else {
        spdlog::error("Could not resolve all analytics dependencies: {}",
                      analytics::ToString(status));
    }
    RC->RemoteConfigInit();
}

void AdsManager::AnalyticsLogEvent(const std::string& LogEvent) {
    if (!IsAnalyticsInitialize) return;
    auto* service = analyticsService();
    if (!service) return;
    service->LogEvent(LogEvent);
    service->LogEvent("user_clicked_ad");
}

void AdsManager::AnalyticsLogEventInGame(const std::string& Log1, const std::string& Log2,
                                         const std::string& Log3) {
    if (!IsAnalyticsInitialize) return;
    auto* service = analyticsService();
    if (!service) return;
    spdlog::info("{} {} {}", Log1, Log2, Log3);
    service->LogEvent(Log1, Log2, Log3);
}

void AdsManager::AnalyticsLogEventInGame(const std::string& Log1) {
    if (!IsAnalyticsInitialize) return;
    if (auto* service = analyticsService()) service->LogEvent(Log1);
}

// ---------------------------------------------------------------------------------------------
// Remote values

// Only the exact text "false" switches a format off; the new values apply from the next operation
// that reads them.
void AdsManager::UpdatedRemoteKeys() {
    auto* store = engine().services().Get<store::KeyValueStore>();
    if (!store) return;
    const std::pair<const char*, bool*> switches[] = {
        {"show_banner_ad", &show_banner_ad},     {"show_interstitial_ad", &show_interstitial_ad},
        {"show_rewarded_ad", &show_rewarded_ad}, {"show_appopen_ad", &show_appopen_ad},
        {"show_mrec_ad", &show_mrec_ad},
    };
    for (const auto& [key, field] : switches) *field = store->GetString(key) != "false";
    const std::pair<const char*, float*> delays[] = {
        {"banner_ad_retry_delay", &banner_ad_retry_delay},
        {"mrec_ad_retry_delay", &mrec_ad_retry_delay},
        {"banner_ad_refresh_rate", &banner_ad_refresh_rate},
        {"mrec_ad_refresh_rate", &mrec_ad_refresh_rate},
    };
    for (const auto& [key, field] : delays) *field = store->GetFloat(key);
}

// ---------------------------------------------------------------------------------------------
// Ad SDK start-up

void AdsManager::InitializeAdsConsent() {
    // A world without a consent SDK (or a controller without its consent behaviour) never allows
    // ad requests: nothing to gather.
    if (!_consentController || !engine().services().Get<consent::ConsentSdk>()) {
        spdlog::info("no consent SDK: consent is not gathered and no ad is requested");
        return;
    }
    _consentController->GatherConsent(
        WhileAlive([this](const std::optional<std::string>& error) { OnConsentGathered(error); }));
}

void AdsManager::OnConsentGathered(const std::optional<std::string>& error) {
    auto* consentSdk = engine().services().Get<consent::ConsentSdk>();
    if (error) {
        spdlog::error("Failed to gather consent with error: {}", *error);
    } else {
        spdlog::info("Consent status: {}",
                     consentSdk ? consent::ToString(consentSdk->consentStatus()) : "none");
    }
    if (_consentController && _consentController->CanRequestAd()) {
        spdlog::info("Consent allows ad requests: initializing ads");
        InitializeAds();
    }
}

// The SDK is initialised once: a call while its initialisation is in flight, or after an adapter
// reported ready, does nothing. A run in which no adapter was ready tries again at the next call.
void AdsManager::InitializeAds() {
    if (isAdsInitialized || adsInitializing_) return;
    auto* adSdk = sdk();
    if (!adSdk) {
        spdlog::error("no ad SDK: no ad is requested");
        return;
    }
    adSdk->SetPauseOnIosFullScreen(true);
    adSdk->SetEventsOnMainThread(true);
    spdlog::info("Ad events on the main thread: {}", adSdk->eventsOnMainThread());
    adsInitializing_ = true;
    adSdk->Initialize(
        WhileAlive([this](const ads::InitializationStatus& status) { OnAdsInitialized(status); }));
}

void AdsManager::OnAdsInitialized(const ads::InitializationStatus& status) {
    adsInitializing_ = false;
    for (const auto& [name, adapter] : status) {
        if (adapter.state == ads::AdapterState::Ready) {
            spdlog::info("Adapter: {} is initialized.", name);
            isAdsInitialized = true;
        } else {
            spdlog::info("Adapter: {} not ready.", name);
        }
    }
    if (!isAdsInitialized) return;
    Invoke("RequestInterstitial", 0.2);
    if (usingBannerAd) Invoke("RequestBanner", 0.1);
}

// ---------------------------------------------------------------------------------------------
// Banner

void AdsManager::RequestBanner() {
    Debug("Banner Ad Load Request Enter");
    if (!isAdsInitialized || !show_banner_ad) return;
    auto* adSdk = sdk();
    if (!adSdk) return;
    if (bannerView) {
        bannerView->Destroy();
        bannerView.reset();
    }
    const ads::AdSize size =
        isUsingAdaptiveBanner ? ads::AdSize::AnchoredAdaptive(engine().application().orientation(),
                                                              engine().screen().width())
                              : ads::AdSize::Banner();
    bannerView = adSdk->CreateBannerView(adBannerID, size, selectAdPosition);
    if (!bannerView) {
        spdlog::error("the ad SDK made no banner view for '{}'", adBannerID);
        return;
    }
    Debug("Banner Ad Load Request");
    RegisterBannerEvents(*bannerView);
    bannerView->LoadAd(ads::AdRequest{});
    Breadcrumb("Bannner ad request for load");
}

void AdsManager::RegisterBannerEvents(ads::BannerView& view) {
    const ads::BannerView* self = &view;
    view.events.onLoaded = WhileAlive([this, self] { OnBannerLoaded(self); });
    view.events.onLoadFailed =
        WhileAlive([this, self](const ads::AdError& error) { OnBannerLoadFailed(self, error); });
    view.events.onClicked = WhileAlive([this] {
        Debug("Banner Ad Clicked");
        AnalyticsLogEvent("ad_banner_clicked");
        Breadcrumb("Banner ad is clicked");
    });
    view.events.onFullScreenContentOpened = WhileAlive([this] { Debug("Banner Ad Opened"); });
    view.events.onFullScreenContentClosed = WhileAlive([this] { Debug("Banner Ad Closed"); });
}

void AdsManager::OnBannerLoaded(const ads::BannerView* view) {
    if (view != bannerView.get()) return;
    Debug("Banner Ad loaded");
    isBannerLoaded = true;
    SetBannerBackdrop(true);
    bannerView->Show();
    if (!isBannerShowing) HideBanner();
    Breadcrumb("Banner ad is loaded");
}

void AdsManager::OnBannerLoadFailed(const ads::BannerView* view, const ads::AdError& error) {
    if (view != bannerView.get()) return;
    Debug("Banner Ad Failed To loaded: " + error.message);
    bannerView->Destroy();
    bannerView.reset();
    Invoke("RequestBanner", banner_ad_refresh_rate + banner_ad_retry_delay);
    Breadcrumb("Banner ad fail to load");
}

void AdsManager::ShowBanner() {
    TracePlacement("ShowBanner");
    if (!show_banner_ad) {
        SetBannerBackdrop(false);
        return;
    }
    if (!isBannerLoaded) {
        Debug("Banner Ad Not Loaded");
        SetBannerBackdrop(false);
    } else if (bannerView) {
        Debug("Banner Ad Show");
        SetBannerBackdrop(true);
        bannerView->Show();
        Breadcrumb("Bannner ad show");
    }
    // Recorded in every case, so a banner that finishes loading later shows itself.
    isBannerShowing = true;
}

void AdsManager::HideBanner() {
    TracePlacement("HideBanner");
    Debug("Hide Banner");
    isBannerShowing = false;
    SetBannerBackdrop(false);
    if (bannerView) {
        bannerView->Hide();
        Breadcrumb("Banner ad hide");
    }
}

void AdsManager::SetBannerBackdrop(bool on) const {
    if (BannerBackImage) BannerBackImage->SetActive(on);
}

// ---------------------------------------------------------------------------------------------
// Interstitial

void AdsManager::RequestInterstitial() {
    TracePlacement("RequestInterstitial");
    Debug("Interstitial load to request Enter");
    if (!isAdsInitialized || !show_interstitial_ad || isInterstitial1Loading) return;
    auto* adSdk = sdk();
    if (!adSdk) return;
    // The first requests of a run may be skipped on purpose, as the remote configuration says.
    if (auto* store = engine().services().Get<store::KeyValueStore>()) {
        const float skip = store->GetFloat("Interstitial_Call_After");
        if (skip > 0.0f) {
            store->SetFloat("Interstitial_Call_After", skip - 1.0f);
            return;
        }
    }
    if (AdIsReady()) return;
    if (interstitial) DestroyInterstitial();
    Breadcrumb("Request For load Ad Interstitial");
    isInterstitial1Loading = true;
    adSdk->LoadInterstitialAd(adInterstitialID1, ads::AdRequest{},
                              WhileAlive([this](std::shared_ptr<ads::InterstitialAd> ad,
                                                std::optional<ads::AdError> error) {
                                  OnInterstitialLoaded(std::move(ad), error);
                              }));
}

void AdsManager::OnInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                      const std::optional<ads::AdError>& error) {
    isInterstitial1Loading = false;
    if (error || !ad) {
        Debug("Interstitial Ad Failed To Load: " + (error ? error->message : std::string("no ad")));
        Breadcrumb("Interstitial Ad fail to load");
        return;
    }
    interstitial = std::move(ad);
    RegisterInterstitialEvents(*interstitial);
    Debug("Interstitial Ad Loaded");
    Breadcrumb("Interstitial ad loaded");
}

void AdsManager::RegisterInterstitialEvents(ads::InterstitialAd& ad) {
    const ads::InterstitialAd* self = &ad;
    ad.events.onClicked = WhileAlive([this] {
        AnalyticsLogEvent("ad_interstitial_clicked");
        Breadcrumb("Interstitial ad click");
    });
    ad.events.onOpened =
        WhileAlive([] { spdlog::info("Interstitial ad full screen content opened"); });
    ad.events.onClosed =
        WhileAlive([this, self] { OnInterstitialGone(self, "Interstitial ad close"); });
    ad.events.onFailedToShow = WhileAlive([this, self](const ads::AdError& error) {
        spdlog::info("Interstitial ad failed to show: {}", error.message);
        OnInterstitialGone(self, "Interstitial fail to show");
    });
}

void AdsManager::OnInterstitialGone(const ads::InterstitialAd* ad, std::string_view breadcrumb) {
    if (ad == interstitial.get()) DestroyInterstitial();
    EndFullScreenWait();
    StartCoroutine(PermitAppOpenAdShow());
    Breadcrumb(breadcrumb);
}

void AdsManager::DestroyInterstitial() {
    interstitial->Destroy();
    interstitial.reset();
}

bool AdsManager::AdIsReady() const { return interstitial && interstitial->CanShowAd(); }

void AdsManager::AfterAttemptInterstitial() {
    auto* store = engine().services().Get<store::KeyValueStore>();
    if (!store || store->GetInt("firsttimeenter") != 0) return;
    store->SetInt("firsttimeenter", 1);
    const float attempts = store->GetFloat("interstitial_after_attempt");
    store->SetFloat("Interstitial_Call_After", attempts);
    spdlog::info("FirstTimeEnter");
    spdlog::info("{}attemp", attempts);
    store->Save();
}

void AdsManager::ShowInterstitial() {
    TracePlacement("ShowInterstitial");
    if (!show_interstitial_ad || !AdIsReady()) return;
    StartCoroutine(ShowingInterstitial());
    Breadcrumb("Show Interstitial");
}

// ---------------------------------------------------------------------------------------------
// Full-screen wait

void AdsManager::BeginFullScreenWait() {
    if (loadingAdPanel) loadingAdPanel->SetActive(true);
    engine().SetTimeScale(0.0);
}

void AdsManager::EndFullScreenWait() {
    if (loadingAdPanel) loadingAdPanel->SetActive(false);
    engine().SetTimeScale(1.0);
}

// Waits are in real time: game time stands still during the full-screen wait.
engine::Routine AdsManager::ShowingInterstitial() {
    BeginFullScreenWait();
    co_await engine::WaitForSecondsRealtime(1.0);
    showAppOpenAd = false;
    if (AdIsReady()) {
        interstitial->Show();
    } else {
        EndFullScreenWait();
        StartCoroutine(PermitAppOpenAdShow());
    }
}

engine::Routine AdsManager::PermitAppOpenAdShow() {
    co_await engine::WaitForSecondsRealtime(3.0);
    showAppOpenAd = true;
}

// ---------------------------------------------------------------------------------------------
// App-open

void AdsManager::ShowAppOpenAd() {
    TracePlacement("ShowAppOpenAd");
    auto* store = engine().services().Get<store::KeyValueStore>();
    const int gate = store ? store->GetInt("notOpeningFirstTime") : 0;
    if (gate == 2) {
        store->SetInt("notOpeningFirstTime", 3);
        store->Save();
    } else if (gate != 1) {
        RequestAppOpenAd();
    }
}

void AdsManager::RequestAppOpenAd() {
    TracePlacement("RequestAppOpenAd");
    Debug("AppOpenAd-Request To Load_Enter");
    if (!showAppOpenAd || !isAdsInitialized || !show_appopen_ad || isShowingAd ||
        Only_One_AppOpen_Ad_Req_Allow) {
        return;
    }
    // Only a build with an ad network gets this far; this one has none for app-open ads yet.
    spdlog::info("no app-open ad is loaded: this build has no app-open ads");
}

// ---------------------------------------------------------------------------------------------
// Links

void AdsManager::OpenLink(std::string_view operation, const std::string& url) const {
    TracePlacement(operation);
    engine().application().OpenURL(url);
}

// A store outside the eleven accounts has no page: the empty link opens nothing.
void AdsManager::PrivacyPolicy() {
    const auto store = static_cast<std::size_t>(selectStore);
    OpenLink("PrivacyPolicy", store < kStoreCount ? links.privacyPolicyLinks[store] : "");
}

void AdsManager::MoreGames() {
    const auto store = static_cast<std::size_t>(selectStore);
    OpenLink("MoreGames", store < kStoreCount ? links.developerPageLinks[store] : "");
}

// Only the Android build has a store page to rate the app on.
void AdsManager::RateUs() {
    TracePlacement("RateUs");
    if (platform != BuildPlatform::Android) return;
    engine().application().OpenURL(links.storeDetailsPage + links.packageId);
}
