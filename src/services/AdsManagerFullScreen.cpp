// The ad controller: the full-screen waits (the loading panel up, game time standing
// still), the interstitial and the rewarded ad.
#include <spdlog/spdlog.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/store/KeyValueStore.h"
#include "services/AdsManager.h"
#include "services/AdsManagerParts.h"

// ---------------------------------------------------------------------------------------------
// Full-screen wait

// The wait owns the back key from its first frame, while the ad is awaited and while it is on
// screen (the ad takes the key over while it is up): the screen behind never sees it.
void AdsManager::BeginFullScreenWait() {
    // Waits are not counted: a single EndFullScreenWait closes the wait however often it was
    // begun. Whoever begins one must make sure that each outcome, whether the ad closes, fails to
    // show or never arrives, leads to that call.
    fullScreenWaitOpen_ = true;
    if (loadingAdPanel) loadingAdPanel->SetActive(true);
    engine().SetTimeScale(0.0);
    engine().input().HoldBackKey(this, [] { spdlog::debug("back key held by the ad wait"); });
}

void AdsManager::EndFullScreenWait() {
    fullScreenWaitOpen_ = false;
    if (loadingAdPanel) loadingAdPanel->SetActive(false);
    // The scale goes to 1, not back to an earlier value. Calling this with no wait open is
    // allowed, and FetchAndCheckRewardedAd does so when it refuses a request.
    engine().SetTimeScale(1.0);
    engine().input().ReleaseBackKey(this);
}

// Waits are in real time: game time stands still during the full-screen wait.
engine::Routine AdsManager::ShowingInterstitial() {
    BeginFullScreenWait();
    co_await engine::WaitForSecondsRealtime(1.0);
    // Holds app-open requests back from before the ad appears. Both ways on from here lead to
    // PermitAppOpenAdShow, which lifts the hold after 3 s: directly when there is no ad, through
    // OnInterstitialGone when one was shown.
    showAppOpenAd = false;
    // ShowInterstitial found the ad ready a second ago, but it may have stopped being showable
    // since, so it is checked again.
    if (AdIsReady()) {
        interstitial->Show();
    } else {
        EndFullScreenWait();
        StartCoroutine(PermitAppOpenAdShow());
    }
}

// However early the ad loads, the player waits the whole 7.5 s.
engine::Routine AdsManager::ShowRewardedAd() {
    BeginFullScreenWait();
    co_await engine::WaitForSecondsRealtime(7.5);
    // The ad may come from this request's load or from an earlier FristRequestRewardedAd. One that
    // arrives after, say, 9 s misses this check and is kept by OnRewardedAdLoaded for a later
    // request.
    if (rewardedAd && rewardedAd->CanShowAd()) {
        showAppOpenAd = false;
        // The reward is only noted as a flag here. Closing the ad does not set it, so an ad closed
        // early without a reward leaves it false.
        rewardedAd->Show(WhileAlive([this](const ads::Reward&) { userGrantedReward = true; }));
        Breadcrumb("Show Rewarded");
    } else {
        Debug("ShowRewarded Ad Not Available");
        EndFullScreenWait();
        StartCoroutine(HideNoAdPanel());
        StartCoroutine(PermitAppOpenAdShow());
    }
}

// Puts the panel up as well as taking it down 1.5 s later. Callers end the full-screen wait first,
// so the loading panel is already gone.
engine::Routine AdsManager::HideNoAdPanel() {
    if (noAdAvailablePanel) noAdAvailablePanel->SetActive(true);
    co_await engine::WaitForSecondsRealtime(1.5);
    if (noAdAvailablePanel) noAdAvailablePanel->SetActive(false);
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
        // The counter falls by one for each call that gets this far, even when an ad is already
        // loaded. Starting from 2, two calls are skipped (2 to 1, 1 to 0) and the third goes on to
        // load.
        const float skip = store->GetFloat("Interstitial_Call_After");
        if (skip > 0.0f) {
            store->SetFloat("Interstitial_Call_After", skip - 1.0f);
            return;
        }
    }
    // An ad that can still be shown is kept; what is dropped below is at most one that no longer
    // can.
    if (AdIsReady()) return;
    ads_manager::DestroyAndForget(interstitial);
    Breadcrumb("Request For load Ad Interstitial");
    isInterstitial1Loading = true;
    CountAd("ad_request", "interstitial");
    adSdk->LoadInterstitialAd(adInterstitialID1, PlainRequest(),
                              WhileAlive([this](std::shared_ptr<ads::InterstitialAd> ad,
                                                std::optional<ads::AdError> error) {
                                  OnInterstitialLoaded(std::move(ad), error);
                              }));
}

void AdsManager::OnInterstitialLoaded(std::shared_ptr<ads::InterstitialAd> ad,
                                      const std::optional<ads::AdError>& error) {
    // Cleared on failure too, or no interstitial could be requested again. Nothing retries by
    // timer here, unlike the banner: the next attempt is the next call of RequestInterstitial.
    isInterstitial1Loading = false;
    if (!KeepLoaded(interstitial, std::move(ad), error, "Interstitial Ad",
                    "Interstitial Ad fail to load", "interstitial")) {
        return;
    }
    // The ad was moved into the slot, so from here on it is reached through `interstitial` and no
    // longer through the parameter.
    RegisterInterstitialEvents(*interstitial);
    Debug("Interstitial Ad Loaded");
    Breadcrumb("Interstitial ad loaded");
}

void AdsManager::RegisterInterstitialEvents(ads::InterstitialAd& ad) {
    const ads::InterstitialAd* self = &ad;
    ad.events.onClicked = ClickHandler("ad_interstitial_clicked", "Interstitial ad click");
    ad.events.onImpressionRecorded = ImpressionHandler("interstitial");
    ad.events.onOpened =
        WhileAlive([] { spdlog::info("Interstitial ad full screen content opened"); });
    ad.events.onClosed =
        WhileAlive([this, self] { OnInterstitialGone(self, "Interstitial ad close"); });
    ad.events.onFailedToShow = WhileAlive([this, self](const ads::AdError& error) {
        spdlog::warn("Interstitial ad failed to show: {}", error.message);
        OnInterstitialGone(self, "Interstitial fail to show");
    });
}

// The common end for an ad that was closed and one that failed to show: it ends the wait that
// ShowingInterstitial left open and starts the 3 s pause before app-open ads are allowed again.
void AdsManager::OnInterstitialGone(const ads::InterstitialAd* ad, std::string_view breadcrumb) {
    ads_manager::DestroyAndForget(interstitial, ad);
    EndFullScreenWait();
    StartCoroutine(PermitAppOpenAdShow());
    Breadcrumb(breadcrumb);
}

bool AdsManager::AdIsReady() const { return interstitial && interstitial->CanShowAd(); }

void AdsManager::AfterAttemptInterstitial() {
    auto* store = engine().services().Get<store::KeyValueStore>();
    // The mark is set on the first call and the value is copied only then, so
    // "interstitial_after_attempt" must already be in the store when this is called. A stored 3
    // makes the next three requests that reach the counter pass without loading.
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
    // An ad that is not ready is neither waited for nor requested; the call does nothing, and game
    // time is not stopped.
    if (!show_interstitial_ad || !AdIsReady()) return;
    if (FullScreenHeldForChild()) {
        Debug("Interstitial-none before the first treatment in family mode");
        return;
    }
    StartCoroutine(ShowingInterstitial());
    Breadcrumb("Show Interstitial");
}

// ---------------------------------------------------------------------------------------------
// Rewarded

void AdsManager::FetchAndCheckRewardedAd(const std::string& rewardID) {
    TracePlacement("FetchAndCheckRewardedAd");
    if (isAdsInitialized && show_rewarded_ad && !FullScreenHeldForChild()) {
        // Stored before RequestRewardedAd checks its own guards, so a call made while another load
        // is in flight still replaces the reward name although it starts nothing.
        sName = rewardID;
        RequestRewardedAd();
        return;
    }
    // No wait was begun on this path; the call makes sure the loading panel is down and time is
    // running before the no-ad panel appears.
    EndFullScreenWait();
    StartCoroutine(HideNoAdPanel());
    StartCoroutine(PermitAppOpenAdShow());
}

// A second request while one is on its way begins no second wait.
void AdsManager::RequestRewardedAd() {
    Debug("Rewarded Ad Request Call");
    // The SDK is checked here because LoadRewardedAd uses it without a check of its own.
    if (!isAdsInitialized || !show_rewarded_ad || Only_One_Rewarded_Ad_Req_Allow || !sdk()) return;
    // The flag covers the load, not the wait: OnRewardedAdLoaded clears it as soon as the answer
    // is in, which may be well before the 7.5 s are over.
    Only_One_Rewarded_Ad_Req_Allow = true;
    StartCoroutine(ShowRewardedAd());
    LoadRewardedAd();
}

// Shares its flag with RequestRewardedAd, so while this quiet load is in flight a player's request
// returns without a wait or a panel.
void AdsManager::FristRequestRewardedAd() {
    Debug("Rewarded Ad Request Call");
    if (!isAdsInitialized || !show_rewarded_ad || Only_One_Rewarded_Ad_Req_Allow || !sdk()) return;
    Only_One_Rewarded_Ad_Req_Allow = true;
    LoadRewardedAd();
}

// Callers must have checked sdk() and set the in-flight flag beforehand.
void AdsManager::LoadRewardedAd() {
    Breadcrumb("Rewarded ad request to load");
    CountAd("ad_request", "rewarded");
    sdk()->LoadRewardedAd(
        adRewardedID, PlainRequest(),
        WhileAlive([this](std::shared_ptr<ads::RewardedAd> ad, std::optional<ads::AdError> error) {
            OnRewardedAdLoaded(std::move(ad), error);
        }));
}

void AdsManager::OnRewardedAdLoaded(std::shared_ptr<ads::RewardedAd> ad,
                                    const std::optional<ads::AdError>& error) {
    Only_One_Rewarded_Ad_Req_Allow = false;
    if (!KeepLoaded(rewardedAd, std::move(ad), error, "Rewarded Ad", "Rewarded ad fail load",
                    "rewarded")) {
        return;
    }
    spdlog::info("REWARDED AD LOADED");
    RegisterRewardedAdEvents(*rewardedAd);
    Breadcrumb("Rewarded ad Loaded");
}

void AdsManager::RegisterRewardedAdEvents(ads::RewardedAd& ad) {
    const ads::RewardedAd* self = &ad;
    ad.events.onClicked = ClickHandler("ad_rewarded_clicked", "Rewarded ad clicked");
    ad.events.onImpressionRecorded = ImpressionHandler("rewarded");
    ad.events.onClosed =
        WhileAlive([this, self] { OnRewardedAdGone(self, false, "Rewarded ad close"); });
    ad.events.onFailedToShow = WhileAlive([this, self](const ads::AdError& error) {
        spdlog::warn("Rewarded ad failed to show: {}", error.message);
        OnRewardedAdGone(self, true, "Rewarded ad fail to show");
    });
}

// The no-ad panel follows only a failure to show; after a normal close the player goes straight
// back to the game. Either way the wait begun by ShowRewardedAd ends here.
void AdsManager::OnRewardedAdGone(const ads::RewardedAd* ad, bool failed,
                                  std::string_view breadcrumb) {
    ads_manager::DestroyAndForget(rewardedAd, ad);
    EndFullScreenWait();
    if (failed) StartCoroutine(HideNoAdPanel());
    StartCoroutine(PermitAppOpenAdShow());
    Breadcrumb(breadcrumb);
}

// A hook for screens; the game has no rewarded placement yet.
void AdsManager::GetReward() {}
