// The ad controller: the app-open ad after the start-up screen and on coming back to the
// foreground, and the pause after a full-screen ad that holds the next one back.
#include <spdlog/spdlog.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/store/KeyValueStore.h"
#include "services/AdsManager.h"
#include "services/AdsManagerParts.h"

// ---------------------------------------------------------------------------------------------
// App-open

void AdsManager::ShowAppOpenAd() {
    TracePlacement("ShowAppOpenAd");
    if (familyMode) return;
    auto* store = engine().services().Get<store::KeyValueStore>();
    // Without a store the gate reads 0, so the ad is requested, and the branch for 2 can use the
    // pointer unchecked. A stored 1 holds the ad back and stays 1; a stored 2 holds it back once
    // and becomes 3, so the next call requests one.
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
    // isShowingAd is true from the ad's opening to its closing. showAppOpenAd is false from the
    // moment an interstitial or rewarded ad is due until 3 s after it has gone, so a return to the
    // foreground in that span requests nothing.
    if (!showAppOpenAd || !isAdsInitialized || !show_appopen_ad || isShowingAd ||
        Only_One_AppOpen_Ad_Req_Allow) {
        return;
    }
    auto* adSdk = sdk();
    if (!adSdk) return;
    Only_One_AppOpen_Ad_Req_Allow = true;
    // The 6 s wait and the load run side by side. An ad loaded after 4 s still shows at 6 s, while
    // one that takes 8 s finds the wait already over.
    StartCoroutine(ShowAppOpenAdAvailable());
    Breadcrumb("load request for app open ad");
    CountAd("ad_request", "appopen");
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
    // Cleared before the result is looked at, so a failed load leaves the way open for the next
    // request.
    Only_One_AppOpen_Ad_Req_Allow = false;
    if (!KeepLoaded(appOpenAd, std::move(ad), error, "AppOpenAd", "App open fail to load",
                    "appopen")) {
        return;
    }
    RegisterAppOpenAdEvents(*appOpenAd);
    Debug("AppOpenAd-Loaded");
    Breadcrumb("app open Ad Loaded");
}

void AdsManager::RegisterAppOpenAdEvents(ads::AppOpenAd& ad) {
    const ads::AppOpenAd* self = &ad;
    ad.events.onClicked = ClickHandler("ad_appopenclicked", "App open ad click");
    ad.events.onImpressionRecorded = ImpressionHandler("appopen");
    // Set by the event and not at Show(), so an ad that fails without opening leaves the flag
    // false and the failure handler has nothing to clear.
    ad.events.onOpened = WhileAlive([this] {
        isShowingAd = true;
        Breadcrumb("App open ad open");
    });
    ad.events.onClosed = WhileAlive([this, self] { OnAppOpenAdClosed(self); });
    ad.events.onFailedToShow = WhileAlive(
        [this, self](const ads::AdError& error) { OnAppOpenAdFailedToShow(self, error); });
}

// Ends the wait that ShowAppOpenAdAvailable left open when it showed the ad, and brings back a
// banner hidden for it.
void AdsManager::OnAppOpenAdClosed(const ads::AppOpenAd* ad) {
    spdlog::info("APP OPEN AD IS FULL SCREEN CONTENT CLOSED");
    ads_manager::DestroyAndForget(appOpenAd, ad);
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
    spdlog::warn("App open ad failed to show: {}", error.message);
    ads_manager::DestroyAndForget(appOpenAd, ad);
    EndFullScreenWait();
    Only_One_AppOpen_Ad_Req_Allow = false;
    Breadcrumb("App open ad fail to show");
}

// ---------------------------------------------------------------------------------------------
// The waits of the app-open ad

// An app-open ad that loads after the 6 s is not shown then; it is kept for the next request.
engine::Routine AdsManager::ShowAppOpenAdAvailable() {
    BeginFullScreenWait();
    co_await engine::WaitForSecondsRealtime(6.0);
    if (appOpenAd && appOpenAd->CanShowAd()) {
        // This must come before HideBanner, which clears isBannerShowing; the note tells
        // OnAppOpenAdClosed whether there was a banner to bring back.
        if (isBannerShowing) bannerhiddenforappopen = true;
        HideBanner();
        // The wait stays open while the ad is up; the closed or failed-to-show handler ends it.
        appOpenAd->Show();
        spdlog::info("show app open");
        Breadcrumb("show app open");
    } else {
        EndFullScreenWait();
        StartCoroutine(PermitAppOpenAdShow());
    }
}

engine::Routine AdsManager::PermitAppOpenAdShow() {
    co_await engine::WaitForSecondsRealtime(3.0);
    showAppOpenAd = true;
}
