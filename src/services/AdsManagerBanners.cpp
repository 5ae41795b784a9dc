// The ad controller: the banner and the medium rectangle, requested, shown and hidden.
#include <spdlog/spdlog.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/store/KeyValueStore.h"
#include "services/AdsManager.h"
#include "services/AdsManagerParts.h"

// ---------------------------------------------------------------------------------------------
// Banner

void AdsManager::RequestBanner() {
    Debug("Banner Ad Load Request Enter");
    if (!isAdsInitialized || !show_banner_ad) return;
    auto* adSdk = sdk();
    if (!adSdk) return;
    // One banner view exists at a time, so the old one goes before its successor is created.
    ads_manager::DestroyAndForget(bannerView);
    // The adaptive size is worked out from the orientation and screen width at this moment; a
    // later change of either takes effect only with a new request.
    const ads::AdSize size =
        isUsingAdaptiveBanner ? ads::AdSize::AnchoredAdaptive(engine().application().orientation(),
                                                              engine().screen().width())
                              : ads::AdSize::Banner();
    bannerView = adSdk->CreateBannerView(adBannerID, size, selectAdPosition);
    // No retry is scheduled here, unlike after a failed load; the banner stays absent until
    // RequestBanner is called again.
    if (!bannerView) {
        spdlog::error("the ad SDK made no banner view for '{}'", adBannerID);
        return;
    }
    Debug("Banner Ad Load Request");
    // The handlers are in place before LoadAd, so the answer cannot arrive unheard.
    RegisterBannerEvents(*bannerView);
    CountAd("ad_request", "banner");
    bannerView->LoadAd(PlainRequest());
    Debug("Banner Ad Load Request Loaded");
    Breadcrumb("Bannner ad request for load");
}

// The captured address serves only to tell views apart and is never dereferenced. A load event
// from a view that has since been replaced fails the comparison in its handler and changes
// nothing.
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
    view.events.onImpressionRecorded = ImpressionHandler("banner");
    view.events.onFullScreenContentOpened = WhileAlive([this] { Debug("Banner Ad Opened"); });
    view.events.onFullScreenContentClosed = WhileAlive([this] { Debug("Banner Ad Closed"); });
}

// isBannerShowing holds what the screens last asked for, and the freshly loaded banner is brought
// into line with it.
void AdsManager::OnBannerLoaded(const ads::BannerView* view) {
    if (view != bannerView.get()) return;
    Debug("Banner Ad loaded");
    CountAd("ad_fill", "banner");
    isBannerLoaded = true;
    SetBannerBackdrop(true);
    // In family mode a banner that is not wanted now is not shown even for a moment.
    if (!familyMode || isBannerShowing) bannerView->Show();
    // Outside family mode an unwanted banner has just been shown and is hidden again here. In
    // family mode it was never shown, but this call still turns off the backdrop switched on
    // above.
    if (!isBannerShowing) HideBanner();
    Breadcrumb("Banner ad is loaded");
}

void AdsManager::OnBannerLoadFailed(const ads::BannerView* view, const ads::AdError& error) {
    if (view != bannerView.get()) return;
    Debug("Banner Ad Failed To loaded: " + error.message);
    ads_manager::DestroyAndForget(bannerView);
    // The two delays are added: with the defaults of 10 and 120 the next request comes after 130
    // s. The method is found by its name, so renaming RequestBanner means changing this string
    // too.
    Invoke("RequestBanner", banner_ad_refresh_rate + banner_ad_retry_delay);
    Breadcrumb("Banner ad fail to load");
}

void AdsManager::ShowBanner() {
    TracePlacement("ShowBanner");
    // In family mode one ad is on screen at a time: the banner takes the medium rectangle's place.
    if (familyMode && isMRECShowing) HideMREC();
    // With the remote switch off, the call returns before isBannerShowing is set, so it leaves no
    // wish behind for a later load to act on.
    if (!show_banner_ad) {
        SetBannerBackdrop(false);
        return;
    }
    if (!isBannerLoaded) {
        Debug("Banner Ad Not Loaded");
        // The backdrop stays off until there is a banner to stand in front of it; OnBannerLoaded
        // switches it on.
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

// Withdraws the wish as well as the view, so a load that finishes later stays hidden. The view
// itself is kept, and ShowBanner can show it again without a new request.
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
    ads_manager::DestroyAndForget(bannerMREC);
    bannerMREC =
        adSdk->CreateBannerView(adBannerMRECID, ads::AdSize::MediumRectangle(), MRECBannerPosition);
    // The gate is still open at this point, so a later call may try again; it closes only once
    // there is a view whose load event will reopen it.
    if (!bannerMREC) {
        spdlog::error("the ad SDK made no MREC view for '{}'", adBannerMRECID);
        return;
    }
    isMrecAllowedToRequestAd = false;
    RegisterMrecEvents(*bannerMREC);
    CountAd("ad_request", "mrec");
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
    view.events.onImpressionRecorded = ImpressionHandler("mrec");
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
    // An event from a replaced view must not reopen the gate, which by then belongs to the load of
    // the current one.
    if (view != bannerMREC.get()) return;
    spdlog::info("MREC AD IS LOADED");
    CountAd("ad_fill", "mrec");
    isMrecAllowedToRequestAd = true;
    if (!familyMode || isMRECShowing) bannerMREC->Show();
    if (!isMRECShowing) HideMREC();
    Breadcrumb("Mrec is loaded");
}

void AdsManager::OnMrecLoadFailed(const ads::BannerView* view, const ads::AdError& error) {
    if (view != bannerMREC.get()) return;
    ads_manager::DestroyAndForget(bannerMREC);
    // The gate has to be open again before the retry comes, or RequestMREC would turn it away.
    // With the default delays that is 10 + 120 = 130 s later.
    isMrecAllowedToRequestAd = true;
    Invoke("RequestMREC", mrec_ad_refresh_rate + mrec_ad_retry_delay);
    spdlog::warn("MREC AD IS FAIL TO LOADED");
    Debug("MREC load error: " + error.message);
    Breadcrumb("Mrec ad fail to load");
}

void AdsManager::ShowMREC() {
    TracePlacement("ShowMREC");
    if (!show_mrec_ad) return;
    if (familyMode && isBannerShowing) HideBanner();  // and the rectangle the banner's
    // Recorded even when there is no view yet, so that OnMrecLoaded leaves the rectangle on screen
    // once it arrives. Unlike the banner, the rectangle has no loaded flag: a view still loading
    // is told to show at once.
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
