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

namespace {

// Destroys and forgets the ad or view in `slot`, if any; with `only`, only when it is that one.
template <typename T>
void DestroyAndForget(std::shared_ptr<T>& slot, const T* only = nullptr) {
    if (!slot || (only && slot.get() != only)) return;
    slot->Destroy();
    slot.reset();
}

}  // namespace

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
        {"RequestMREC", &AdsManager::RequestMREC},
        {"ShowMREC", &AdsManager::ShowMREC},
        {"HideMREC", &AdsManager::HideMREC},
        {"RequestRewardedAd", &AdsManager::RequestRewardedAd},
        {"FristRequestRewardedAd", &AdsManager::FristRequestRewardedAd},
        {"GetReward", &AdsManager::GetReward},
        {"PrivacyPolicy", &AdsManager::PrivacyPolicy},
        {"MoreGames", &AdsManager::MoreGames},
        {"RateUs", &AdsManager::RateUs},
    };
    for (const auto& [name, op] : operations) Expose(name, [this, op = op] { (this->*op)(); });
    Expose("HideNoAdPanel", [this] { StartCoroutine(HideNoAdPanel()); });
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
    if (auto* adSdk = sdk()) {
        appStateListener_ = adSdk->appStateNotifier().Subscribe(
            WhileAlive([this](ads::AppState state) { OnAppStateChanged(state); }));
    }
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

void AdsManager::LateUpdate() { userGrantedReward = false; }

void AdsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
    appStateListener_.Reset();
    lifetime_.reset();
    // The routine that would have ended the wait dies with this controller: game time must not
    // stand still for ever.
    if (fullScreenWaitOpen_) EndFullScreenWait();
}

// ---------------------------------------------------------------------------------------------
// Services

ads::AdSdk* AdsManager::sdk() const { return engine().services().Get<ads::AdSdk>(); }

analytics::Analytics* AdsManager::analyticsService() const {
    return engine().services().Get<analytics::Analytics>();
}

std::function<void()> AdsManager::ClickHandler(std::string event, std::string breadcrumb) {
    return WhileAlive([this, event = std::move(event), breadcrumb = std::move(breadcrumb)] {
        AnalyticsLogEvent(event);
        Breadcrumb(breadcrumb);
    });
}

template <typename Ad>
bool AdsManager::KeepLoaded(std::shared_ptr<Ad>& slot, std::shared_ptr<Ad> ad,
                            const std::optional<ads::AdError>& error, std::string_view debugName,
                            std::string_view failureBreadcrumb) {
    if (error || !ad) {
        Debug(std::string(debugName) +
              " Failed To Load: " + (error ? error->message : std::string("no ad")));
        Breadcrumb(failureBreadcrumb);
        return false;
    }
    // A kept ad that was never shown gives way to the new one.
    if (slot && slot->CanShowAd()) slot->Destroy();
    slot = std::move(ad);
    return true;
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
    // A fixed-clock run waits for the answer, so it lands on the next frame on any machine.
    auto queue = engine().mainThreadQueue();
    service->CheckDependencies([queue, promise = queue->Expect(),
                                finish = WhileAlive([this](analytics::DependencyStatus status) {
                                    FinishAnalyticsInitialize(status);
                                })](analytics::DependencyStatus status) mutable {
        queue->Post([finish, status] { finish(status); });
        promise.reset();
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
    if (usingMREC) Invoke("RequestMREC", 10.0);
}

ads::Personalisation AdsManager::RequestPersonalisation() const {
    if (familyMode) return ads::Personalisation::NonPersonalised;
    auto* consentSdk = engine().services().Get<consent::ConsentSdk>();
    return consentSdk && consentSdk->IsPersonalised() ? ads::Personalisation::Personalised
                                                      : ads::Personalisation::NonPersonalised;
}

ads::AdRequest AdsManager::PlainRequest() const {
    ads::AdRequest request;
    request.personalisation = RequestPersonalisation();
    request.childDirected = familyMode;
    return request;
}

// ---------------------------------------------------------------------------------------------
// Banner

void AdsManager::RequestBanner() {
    Debug("Banner Ad Load Request Enter");
    if (!isAdsInitialized || !show_banner_ad) return;
    auto* adSdk = sdk();
    if (!adSdk) return;
    DestroyAndForget(bannerView);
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
    bannerView->LoadAd(PlainRequest());
    Breadcrumb("Bannner ad request for load");
}

void AdsManager::RegisterBannerEvents(ads::BannerView& view) {
    const ads::BannerView* self = &view;
    view.events.onLoaded = WhileAlive([this, self] { OnBannerLoaded(self); });
    view.events.onLoadFailed =
        WhileAlive([this, self](const ads::AdError& error) { OnBannerLoadFailed(self, error); });
    view.events.onClicked =
        WhileAlive([this, click = ClickHandler("ad_banner_clicked", "Banner ad is clicked")] {
            Debug("Banner Ad Clicked");
            click();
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
    DestroyAndForget(bannerView);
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
// MREC

void AdsManager::RequestMREC() {
    TracePlacement("RequestMREC");
    if (!show_mrec_ad || !isMrecAllowedToRequestAd) return;
    auto* adSdk = sdk();
    if (!adSdk) return;
    DestroyAndForget(bannerMREC);
    bannerMREC =
        adSdk->CreateBannerView(adBannerMRECID, ads::AdSize::MediumRectangle(), MRECBannerPosition);
    if (!bannerMREC) {
        spdlog::error("the ad SDK made no MREC view for '{}'", adBannerMRECID);
        return;
    }
    isMrecAllowedToRequestAd = false;
    RegisterMrecEvents(*bannerMREC);
    bannerMREC->LoadAd(ads::AdRequestBuilder()
                           .SetPersonalisation(RequestPersonalisation())
                           .SetChildDirected(familyMode)
                           .Build());
}

void AdsManager::RegisterMrecEvents(ads::BannerView& view) {
    const ads::BannerView* self = &view;
    view.events.onLoaded = WhileAlive([this, self] { OnMrecLoaded(self); });
    view.events.onLoadFailed =
        WhileAlive([this, self](const ads::AdError& error) { OnMrecLoadFailed(self, error); });
    view.events.onClicked = [click = ClickHandler("ad_mrec_clicked", "Mrec ad is clicked")] {
        spdlog::info("MREC AD IS ON AD IS CLICKED");
        click();
    };
    view.events.onFullScreenContentOpened = WhileAlive([this] {
        spdlog::info("MREC AD IS FULL SCREEN CONTENT IS OPENED");
        Breadcrumb("Mrec ad is open");
    });
    view.events.onFullScreenContentClosed = WhileAlive([this] {
        spdlog::info("MREC AD IS FULL SCREEN CONTENT IS CLOSED");
        Breadcrumb("Mrec ad is close");
    });
}

void AdsManager::OnMrecLoaded(const ads::BannerView* view) {
    if (view != bannerMREC.get()) return;
    spdlog::info("MREC AD IS LOADED");
    isMrecAllowedToRequestAd = true;
    bannerMREC->Show();
    if (!isMRECShowing) HideMREC();
    Breadcrumb("Mrec is loaded");
}

void AdsManager::OnMrecLoadFailed(const ads::BannerView* view, const ads::AdError& error) {
    if (view != bannerMREC.get()) return;
    DestroyAndForget(bannerMREC);
    isMrecAllowedToRequestAd = true;
    Invoke("RequestMREC", mrec_ad_refresh_rate + mrec_ad_retry_delay);
    spdlog::info("MREC AD IS FAIL TO LOADED");
    Debug("MREC load error: " + error.message);
    Breadcrumb("Mrec ad fail to load");
}

void AdsManager::ShowMREC() {
    TracePlacement("ShowMREC");
    if (!show_mrec_ad) return;
    isMRECShowing = true;
    if (bannerMREC) {
        bannerMREC->Show();
        Breadcrumb("Mrec ad show");
    }
}

void AdsManager::HideMREC() {
    TracePlacement("HideMREC");
    isMRECShowing = false;
    if (bannerMREC) {
        bannerMREC->Hide();
        Breadcrumb("Mrec ad hide");
    }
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
    DestroyAndForget(interstitial);
    Breadcrumb("Request For load Ad Interstitial");
    isInterstitial1Loading = true;
    adSdk->LoadInterstitialAd(adInterstitialID1, PlainRequest(),
                              WhileAlive([this](std::shared_ptr<ads::InterstitialAd> ad,
                                                std::optional<ads::AdError> error) {
                                  OnInterstitialLoaded(std::move(ad), error);
                              }));
}

void AdsManager::OnInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                      const std::optional<ads::AdError>& error) {
    isInterstitial1Loading = false;
    if (!KeepLoaded(interstitial, std::move(ad), error, "Interstitial Ad",
                    "Interstitial Ad fail to load")) {
        return;
    }
    RegisterInterstitialEvents(*interstitial);
    Debug("Interstitial Ad Loaded");
    Breadcrumb("Interstitial ad loaded");
}

void AdsManager::RegisterInterstitialEvents(ads::InterstitialAd& ad) {
    const ads::InterstitialAd* self = &ad;
    ad.events.onClicked = ClickHandler("ad_interstitial_clicked", "Interstitial ad click");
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
    DestroyAndForget(interstitial, ad);
    EndFullScreenWait();
    StartCoroutine(PermitAppOpenAdShow());
    Breadcrumb(breadcrumb);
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
    fullScreenWaitOpen_ = true;
    if (loadingAdPanel) loadingAdPanel->SetActive(true);
    engine().SetTimeScale(0.0);
}

void AdsManager::EndFullScreenWait() {
    fullScreenWaitOpen_ = false;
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

// However early the ad loads, the player waits the whole 7.5 s.
engine::Routine AdsManager::ShowRewardedAd() {
    BeginFullScreenWait();
    co_await engine::WaitForSecondsRealtime(7.5);
    if (rewardedAd && rewardedAd->CanShowAd()) {
        showAppOpenAd = false;
        rewardedAd->Show(WhileAlive([this](const ads::Reward&) { userGrantedReward = true; }));
        Breadcrumb("Show Rewarded");
    } else {
        Debug("ShowRewarded Ad Not Available");
        EndFullScreenWait();
        StartCoroutine(HideNoAdPanel());
        StartCoroutine(PermitAppOpenAdShow());
    }
}

// An app-open ad that loads after the 6 s is not shown then; it is kept for the next request.
engine::Routine AdsManager::ShowAppOpenAdAvailable() {
    BeginFullScreenWait();
    co_await engine::WaitForSecondsRealtime(6.0);
    if (appOpenAd && appOpenAd->CanShowAd()) {
        if (isBannerShowing) bannerhiddenforappopen = true;
        HideBanner();
        appOpenAd->Show();
        spdlog::info("show app open");
        Breadcrumb("show app open");
    } else {
        EndFullScreenWait();
        StartCoroutine(PermitAppOpenAdShow());
    }
}

engine::Routine AdsManager::HideNoAdPanel() {
    if (noAdAvailablePanel) noAdAvailablePanel->SetActive(true);
    co_await engine::WaitForSecondsRealtime(1.5);
    if (noAdAvailablePanel) noAdAvailablePanel->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// App-open

void AdsManager::ShowAppOpenAd() {
    TracePlacement("ShowAppOpenAd");
    if (familyMode) return;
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
    if (familyMode) {
        Debug("AppOpenAd-none in family mode");
        return;
    }
    TracePlacement("RequestAppOpenAd");
    Debug("AppOpenAd-Request To Load_Enter");
    if (!showAppOpenAd || !isAdsInitialized || !show_appopen_ad || isShowingAd ||
        Only_One_AppOpen_Ad_Req_Allow) {
        return;
    }
    auto* adSdk = sdk();
    if (!adSdk) return;
    Only_One_AppOpen_Ad_Req_Allow = true;
    StartCoroutine(ShowAppOpenAdAvailable());
    Breadcrumb("load request for app open ad");
    adSdk->LoadAppOpenAd(
        adAppOpenAdID, appOpenAdOrientation, PlainRequest(),
        WhileAlive([this](std::shared_ptr<ads::AppOpenAd> ad, std::optional<ads::AdError> error) {
            OnAppOpenAdLoaded(std::move(ad), error);
        }));
}

void AdsManager::OnAppStateChanged(ads::AppState state) {
    spdlog::info("App State changed to : {}", ads::ToString(state));
    if (state == ads::AppState::Foreground && !familyMode) RequestAppOpenAd();
}

void AdsManager::OnAppOpenAdLoaded(std::shared_ptr<ads::AppOpenAd> ad,
                                   const std::optional<ads::AdError>& error) {
    Only_One_AppOpen_Ad_Req_Allow = false;
    if (!KeepLoaded(appOpenAd, std::move(ad), error, "AppOpenAd", "App open fail to load")) {
        return;
    }
    RegisterAppOpenAdEvents(*appOpenAd);
    Debug("AppOpenAd-Loaded");
    Breadcrumb("app open Ad Loaded");
}

void AdsManager::RegisterAppOpenAdEvents(ads::AppOpenAd& ad) {
    const ads::AppOpenAd* self = &ad;
    ad.events.onClicked = ClickHandler("ad_appopenclicked", "App open ad click");
    ad.events.onOpened = WhileAlive([this] {
        isShowingAd = true;
        Breadcrumb("App open ad open");
    });
    ad.events.onClosed = WhileAlive([this, self] { OnAppOpenAdClosed(self); });
    ad.events.onFailedToShow = WhileAlive(
        [this, self](const ads::AdError& error) { OnAppOpenAdFailedToShow(self, error); });
}

void AdsManager::OnAppOpenAdClosed(const ads::AppOpenAd* ad) {
    spdlog::info("APP OPEN AD IS FULL SCREEN CONTENT CLOSED");
    DestroyAndForget(appOpenAd, ad);
    isShowingAd = false;
    if (usingBannerAd && bannerhiddenforappopen) {
        bannerhiddenforappopen = false;
        ShowBanner();
    }
    EndFullScreenWait();
    StartCoroutine(PermitAppOpenAdShow());
    Only_One_AppOpen_Ad_Req_Allow = false;
    Breadcrumb("App open ad close");
}

void AdsManager::OnAppOpenAdFailedToShow(const ads::AppOpenAd* ad, const ads::AdError& error) {
    spdlog::info("App open ad failed to show: {}", error.message);
    DestroyAndForget(appOpenAd, ad);
    EndFullScreenWait();
    Only_One_AppOpen_Ad_Req_Allow = false;
    Breadcrumb("App open ad fail to show");
}

// ---------------------------------------------------------------------------------------------
// Rewarded

void AdsManager::FetchAndCheckRewardedAd(const std::string& rewardID) {
    TracePlacement("FetchAndCheckRewardedAd");
    if (isAdsInitialized && show_rewarded_ad) {
        sName = rewardID;
        RequestRewardedAd();
        return;
    }
    EndFullScreenWait();
    StartCoroutine(HideNoAdPanel());
    StartCoroutine(PermitAppOpenAdShow());
}

// A second request while one is on its way begins no second wait.
void AdsManager::RequestRewardedAd() {
    Debug("Rewarded Ad Request Call");
    if (!isAdsInitialized || !show_rewarded_ad || Only_One_Rewarded_Ad_Req_Allow || !sdk()) return;
    Only_One_Rewarded_Ad_Req_Allow = true;
    StartCoroutine(ShowRewardedAd());
    LoadRewardedAd();
}

void AdsManager::FristRequestRewardedAd() {
    Debug("Rewarded Ad Request Call");
    if (!isAdsInitialized || !show_rewarded_ad || Only_One_Rewarded_Ad_Req_Allow || !sdk()) return;
    Only_One_Rewarded_Ad_Req_Allow = true;
    LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
    Breadcrumb("Rewarded ad request to load");
    sdk()->LoadRewardedAd(
        adRewardedID, PlainRequest(),
        WhileAlive([this](std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::AdError> error) {
            OnRewardedAdLoaded(std::move(ad), error);
        }));
}

void AdsManager::OnRewardedAdLoaded(std::shared_ptr<ads::RewardedAd> ad,
                                    const std::optional<ads::AdError>& error) {
    Only_One_Rewarded_Ad_Req_Allow = false;
    if (!KeepLoaded(rewardedAd, std::move(ad), error, "Rewarded Ad", "Rewarded ad fail load")) {
        return;
    }
    spdlog::info("REWARDED AD LOADED");
    RegisterRewardedAdEvents(*rewardedAd);
    Breadcrumb("Rewarded ad Loaded");
}

void AdsManager::RegisterRewardedAdEvents(ads::RewardedAd& ad) {
    const ads::RewardedAd* self = &ad;
    ad.events.onClicked = ClickHandler("ad_rewarded_clicked", "Rewarded ad clicked");
    ad.events.onClosed =
        WhileAlive([this, self] { OnRewardedAdGone(self, false, "Rewarded ad close"); });
    ad.events.onFailedToShow = WhileAlive([this, self](const ads::AdError& error) {
        spdlog::info("Rewarded ad failed to show: {}", error.message);
        OnRewardedAdGone(self, true, "Rewarded ad fail to show");
    });
}

void AdsManager::OnRewardedAdGone(const ads::RewardedAd* ad, bool failed,
                                  std::string_view breadcrumb) {
    DestroyAndForget(rewardedAd, ad);
    EndFullScreenWait();
    if (failed) StartCoroutine(HideNoAdPanel());
    StartCoroutine(PermitAppOpenAdShow());
    Breadcrumb(breadcrumb);
}

// A hook for screens; the game has no rewarded placement yet.
void AdsManager::GetReward() {}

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
