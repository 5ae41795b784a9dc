#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdSdk.h"
#include "support/ScriptedAppOpenAd.h"
#include "support/ScriptedBannerView.h"
#include "support/ScriptedInterstitialAd.h"
#include "support/ScriptedRewardedAd.h"

namespace ads {

// The ad SDK for tests. It records what the game asks of it and holds every completion until the
// test decides how it ends, so loads finish or fail exactly when a test says. Everything runs on
// the thread of the test, which is the game's main thread.
class ScriptedAdSdk final : public AdSdk {
  public:
    ScriptedAdSdk() = default;
    ~ScriptedAdSdk() override = default;
    ScriptedAdSdk(const ScriptedAdSdk&) = delete;
    ScriptedAdSdk& operator=(const ScriptedAdSdk&) = delete;

    // The window's focus, as the game receives it, drives the app state from now on, as a real
    // SDK's does: losing it is the background, regaining it the foreground. The application must
    // outlive this SDK, or StopFollowingWindowFocus must come first.
    void FollowWindowFocus(engine::Application& application);
    void StopFollowingWindowFocus();

    // --- AdSdk -------------------------------------------------------------------------------
    void SetPauseOnIosFullScreen(bool on) override { pauseOnIosFullScreen_ = on; }
    void SetEventsOnMainThread(bool on) override { eventsOnMainThread_ = on; }
    bool eventsOnMainThread() const override { return eventsOnMainThread_; }
    void Initialize(InitializationCompletion done) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdSize size,
                                                 AdPosition position) override;
    void LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                            LoadCompletion<InterstitialAd> done) override;
    void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                        LoadCompletion<RewardedAd> done) override;
    void LoadAppOpenAd(const std::string& unitId, engine::Orientation orientation,
                       const AdRequest& request, LoadCompletion<AppOpenAd> done) override;
    AppStateNotifier& appStateNotifier() override { return appState_; }

    // --- What the game asked -----------------------------------------------------------------
    // One entry per call: "Initialize", "CreateBannerView <unit>", "LoadInterstitialAd <unit>",
    // "LoadRewardedAd <unit>", "LoadAppOpenAd <unit>".
    const std::vector<std::string>& calls() const { return calls_; }
    // The request of every full-screen load, in the order of the loads.
    const std::vector<AdRequest>& fullScreenRequests() const { return fullScreenRequests_; }
    bool pauseOnIosFullScreen() const { return pauseOnIosFullScreen_; }
    const std::vector<std::shared_ptr<ScriptedBannerView>>& bannerViews() const {
        return bannerViews_;
    }
    std::shared_ptr<ScriptedBannerView> lastBannerView() const;
    std::size_t pendingInitializations() const { return pendingInit_.size(); }
    std::size_t pendingInterstitialLoads() const { return interstitialLoads_.size(); }
    std::size_t pendingRewardedLoads() const { return rewardedLoads_.size(); }
    std::size_t pendingAppOpenLoads() const { return appOpenLoads_.size(); }

    // --- How it ends -------------------------------------------------------------------------
    // Answers every initialisation asked for so far; false if none was.
    bool CompleteInitialization(const InitializationStatus& status);
    // One adapter in the given state.
    static InitializationStatus OneAdapter(AdapterState state);

    // Each answers the oldest pending load of its kind: with a new ad (nullptr if none was
    // pending) or with an error (false if none was pending).
    std::shared_ptr<ScriptedInterstitialAd> CompleteInterstitialLoad();
    bool FailInterstitialLoad(const AdError& error);
    std::shared_ptr<ScriptedRewardedAd> CompleteRewardedLoad();
    bool FailRewardedLoad(const AdError& error);
    std::shared_ptr<ScriptedAppOpenAd> CompleteAppOpenLoad();
    bool FailAppOpenLoad(const AdError& error);
    // Orientation passed with the oldest pending app-open load.
    std::optional<engine::Orientation> pendingAppOpenOrientation() const;

  private:
    template <typename Ad>
    struct PendingLoad {
        std::string unitId;
        engine::Orientation orientation = engine::Orientation::Landscape;
        LoadCompletion<Ad> done;
    };
    template <typename Scripted, typename Ad>
    std::shared_ptr<Scripted> Complete(std::deque<PendingLoad<Ad>>& loads);
    template <typename Ad>
    static bool Fail(std::deque<PendingLoad<Ad>>& loads, const AdError& error);

    bool pauseOnIosFullScreen_ = false;
    bool eventsOnMainThread_ = false;
    std::vector<std::string> calls_;
    std::vector<AdRequest> fullScreenRequests_;
    std::vector<InitializationCompletion> pendingInit_;
    std::vector<std::shared_ptr<ScriptedBannerView>> bannerViews_;
    // Every ad handed out stays alive here, so its events can still be scripted after the game
    // has let go of it.
    std::vector<std::shared_ptr<FullScreenAd>> adsHandedOut_;
    std::deque<PendingLoad<InterstitialAd>> interstitialLoads_;
    std::deque<PendingLoad<RewardedAd>> rewardedLoads_;
    std::deque<PendingLoad<AppOpenAd>> appOpenLoads_;
    AppStateNotifier appState_;
    std::unique_ptr<WindowFocusFeed> focusFeed_;
};

}  // namespace ads
