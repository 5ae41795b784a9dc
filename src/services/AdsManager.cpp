#include "services/AdsManager.h"

#include <spdlog/spdlog.h>

#include <utility>

#include "platform/analytics/CrashLog.h"
#include "platform/consent/ConsentSdk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/store/KeyValueStore.h"
#include "services/AdsManagerParts.h"
#include "services/GDPRScript.h"
#include "services/OptionalServices.h"
#include "services/RemoteConfigLoader.h"

AdsManager* AdsManager::instance = nullptr;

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
    // Every save of remote values into the store restarts the skip counter on a first run and
    // reloads the switches and delays, in the frame of the save.
    RC->AddOnSavedListener(WhileAlive([this] {
        AfterAttemptInterstitial();
        UpdatedRemoteKeys();
    }));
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

void AdsManager::LateUpdate() {
    userGrantedReward = false;
    if (familyMode && !childHasPlayed_ && engine().activeSceneName() == "6-MainGame")
        childHasPlayed_ = true;
}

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
    return AnalyticsIfPresent(engine()).get();
}

std::function<void()> AdsManager::ClickHandler(std::string event, std::string breadcrumb) {
    return WhileAlive([this, event = std::move(event), breadcrumb = std::move(breadcrumb)] {
        AnalyticsLogEvent(event);
        Breadcrumb(breadcrumb);
    });
}

// Like the clicks, counted only once the analytics check has passed.
void AdsManager::CountAd(std::string_view event, std::string_view format) const {
    if (!IsAnalyticsInitialize) return;
    if (auto* service = analyticsService()) service->LogEvent(event, "placement", format);
}

std::function<void()> AdsManager::ImpressionHandler(std::string format) {
    return WhileAlive([this, format = std::move(format)] { CountAd("ad_impression", format); });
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
// the main thread's queue and does its steps there, only while the controller lives. The page has
// no threads and answers in place: the answer is still posted as a worker's, so it runs where a
// worker's does among the frame's answers (after the main thread's own posts on the fixed clock).
void AdsManager::AnalyticsInitialize() {
    auto* service = analyticsService();
    if (!service) {
        spdlog::info("no analytics service: analytics events are not sent");
        RC->RemoteConfigInit();
        return;
    }
    // A fixed-clock run waits for the answer, so it lands on the next frame on any machine.
    auto queue = engine().mainThreadQueue();
    service->CheckDependencies([queue, promise = queue->Expect(),
                                finish = WhileAlive([this](analytics::DependencyStatus status) {
                                    FinishAnalyticsInitialize(status);
                                })](analytics::DependencyStatus status) mutable {
        queue->Post([finish, status] { finish(status); }, "worker");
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
        spdlog::info("no ad SDK: no ad is requested");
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
