#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/ads/AppOpenAd.h"
#include "platform/ads/AppStateNotifier.h"
#include "platform/ads/BannerView.h"
#include "platform/ads/InterstitialAd.h"
#include "platform/ads/RewardedAd.h"
#include "platform/engine/Application.h"

namespace ads {

// A load reports either the ad or the error, never both.
template <typename Ad>
using LoadCompletion = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;
using InitializationCompletion = std::function<void(const InitializationStatus&)>;

// The advertising SDK as the game sees it.
//
// Threading contract: every completion and every ad event runs on the game's main thread (inside
// a frame of the engine's loop or between frames), and never from inside the call that asked for
// it, so a caller may set its own state after starting a load. An implementation that works on
// other threads hands its results to the main thread before calling out.
class AdSdk {
  public:
    virtual ~AdSdk() = default;

    // Options set before Initialize.
    virtual void SetPauseOnIosFullScreen(bool on) = 0;
    virtual void SetEventsOnMainThread(bool on) = 0;
    virtual bool eventsOnMainThread() const = 0;

    // Starts the adapters; the completion receives each adapter's state.
    virtual void Initialize(InitializationCompletion done) = 0;

    // A new, unloaded and hidden view.
    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                         AdPosition position) = 0;

    virtual void LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                                    LoadCompletion<InterstitialAd> done) = 0;
    virtual void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                                LoadCompletion<RewardedAd> done) = 0;
    virtual void LoadAppOpenAd(const std::string& unitId, engine::Orientation orientation,
                               const AdRequest& request, LoadCompletion<AppOpenAd> done) = 0;

    virtual AppStateNotifier& appStateNotifier() = 0;
};

}  // namespace ads
