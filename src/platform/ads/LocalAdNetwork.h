#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/ads/AdSdk.h"

namespace engine {
class Engine;
}

namespace ads {

// How one ad format of the local network answers its loads.
struct LocalFormatSettings {
    double fillRate = 1.0;     // share of loads that get an ad, 0..1
    double loadLatency = 1.0;  // real seconds from a load to its answer

    bool operator==(const LocalFormatSettings&) const = default;
};

struct LocalAdSettings {
    bool adapterReady = true;            // false: the one adapter reports not ready
    double initializationLatency = 0.5;  // real seconds from Initialize to its completion
    LocalFormatSettings banner;
    LocalFormatSettings mrec;
    LocalFormatSettings interstitial;
    LocalFormatSettings rewarded;
    LocalFormatSettings appOpen;
    // Real seconds before the close button shows; a child-directed interstitial shows it at once.
    double interstitialCloseDelay = 3.0;
    double rewardedRewardDelay = 5.0;  // real seconds before the reward (then the close button)
    std::uint64_t seed = 1;            // the fill draws
    std::string clickUrl = "https://example.com/pocket-clinic/test-ad";
    Reward reward{"Reward", 1.0};

    bool operator==(const LocalAdSettings&) const = default;
};

// A picture the local network serves. A child-directed request is only ever served the ones
// marked family-safe; every format has at least one.
struct LocalCreative {
    std::string_view id;
    std::string_view caption;
    bool familySafe = false;
};

// Every creative of the local network, in the order each format serves them in turn.
std::span<const LocalCreative> LocalCreatives();

// An ad network that lives inside the game: it fills loads by its settings and draws its ads
// with engine nodes over the game, clearly marked "Test ad", so a player (or a test acting as one)
// can see, tap and close them.
//
// Every latency and timer runs on the engine's real time, read by a persistent node the network
// places in the engine ("LocalAdNetwork"), so headless runs are repeatable and a time scale of 0
// stops none of them. Events and completions are raised from that node's frame tick, on the main
// thread, never inside the call that asked for them. Every event goes into the trace as
// {"ev": "adsdk", "format": ..., "event": ...}; the answer to a load ("loaded", "load-failed")
// also names the marks the request carried: "request": "personalised" or "non-personalised", and
// "childDirected"; a "loaded" names the creative served ("creative": its id). Each format serves
// the creatives in turn, a child-directed request only the family-safe ones.
//
// One dp of an ad size is one pixel of the canvas drawn 1280 wide: a view scales with the canvas.
// Banner views sit at their anchor at the edge of the screen's safe area; an anchored adaptive
// view spans the safe area's full width, its height by AdSize::AnchoredAdaptive for the current
// orientation. A banner's strip is handed to the screen (engine::Screen::SetBannerStrip) from its
// request on, so that controls keep clear of it.
//
// The network must go before the engine it was made with; views and ads it handed out may outlive
// it, and then stay silent.
class LocalAdNetwork final : public AdSdk {
  public:
    LocalAdNetwork(engine::Engine& engine, LocalAdSettings settings = {});
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    void SetPauseOnIosFullScreen(bool on) override;
    void SetEventsOnMainThread(bool on) override;
    bool eventsOnMainThread() const override;
    void Initialize(InitializationCompletion done) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                 AdPosition position) override;
    void LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                            LoadCompletion<InterstitialAd> done) override;
    void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                        LoadCompletion<RewardedAd> done) override;
    void LoadAppOpenAd(const std::string& unitId, engine::Orientation orientation,
                       const AdRequest& request, LoadCompletion<AppOpenAd> done) override;
    AppStateNotifier& appStateNotifier() override;

    const LocalAdSettings& settings() const;

    struct Core;

  private:
    std::shared_ptr<Core> core_;
};

}  // namespace ads
