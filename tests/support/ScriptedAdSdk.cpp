/*
 * Records the game's ad requests and parks their completions until the test answers them.
 * Full-screen loads wait in one queue per kind, answered oldest first through the shared Complete
 * and Fail templates, while initialisations are answered all together. An entry leaves its queue
 * before its completion runs, so the game may ask again from inside a completion.
 */
#include "support/ScriptedAdSdk.h"

namespace ads {

void ScriptedAdSdk::FollowWindowFocus(engine::Application& application) {
    // The old feed goes before the new one is built; a plain assignment would have both alive on
    // appState_ for a moment.
    focusFeed_.reset();
    focusFeed_ = std::make_unique<WindowFocusFeed>(application, appState_);
}

void ScriptedAdSdk::StopFollowingWindowFocus() { focusFeed_.reset(); }

void ScriptedAdSdk::Initialize(InitializationCompletion done) {
    calls_.push_back("Initialize");
    pendingInit_.push_back(std::move(done));
}

std::shared_ptr<BannerView> ScriptedAdSdk::CreateBannerView(const std::string& unitId, AdSize size,
                                                            AdPosition position) {
    calls_.push_back("CreateBannerView " + unitId);
    auto view = std::make_shared<ScriptedBannerView>(unitId, size, position);
    // The view is shared with the game, so a test can still inspect it after the game drops its
    // own pointer.
    bannerViews_.push_back(view);
    return view;
}

void ScriptedAdSdk::LoadInterstitialAd(const std::string& unitId, const AdRequest& request,
                                       LoadCompletion<InterstitialAd> done) {
    calls_.push_back("LoadInterstitialAd " + unitId);
    fullScreenRequests_.push_back(request);
    // This kind of load takes no orientation; Landscape only fills the field and is not read back.
    interstitialLoads_.push_back({unitId, engine::Orientation::Landscape, std::move(done)});
}

void ScriptedAdSdk::LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                                   LoadCompletion<RewardedAd> done) {
    calls_.push_back("LoadRewardedAd " + unitId);
    fullScreenRequests_.push_back(request);
    rewardedLoads_.push_back({unitId, engine::Orientation::Landscape, std::move(done)});
}

void ScriptedAdSdk::LoadAppOpenAd(const std::string& unitId, engine::Orientation orientation,
                                  const AdRequest& request, LoadCompletion<AppOpenAd> done) {
    calls_.push_back("LoadAppOpenAd " + unitId);
    fullScreenRequests_.push_back(request);
    appOpenLoads_.push_back({unitId, orientation, std::move(done)});
}

std::shared_ptr<ScriptedBannerView> ScriptedAdSdk::lastBannerView() const {
    return bannerViews_.empty() ? nullptr : bannerViews_.back();
}

bool ScriptedAdSdk::CompleteInitialization(const InitializationStatus& status) {
    if (pendingInit_.empty()) return false;
    // The list is emptied before the callbacks run. An Initialize made from one of them joins the
    // fresh list and waits for the next call, instead of growing the vector being iterated.
    auto pending = std::move(pendingInit_);
    pendingInit_.clear();
    for (auto& done : pending) {
        if (done) done(status);
    }
    return true;
}

InitializationStatus ScriptedAdSdk::OneAdapter(AdapterState state) {
    // The result has one entry, adapter name to state and description.
    return {{"ScriptedAdapter", {state, state == AdapterState::Ready ? "ready" : "not ready"}}};
}

// Scripted is the type the test gets back, Ad the interface the game sees; both point to the same
// object.
template <typename Scripted, typename Ad>
std::shared_ptr<Scripted> ScriptedAdSdk::Complete(std::deque<PendingLoad<Ad>>& loads) {
    if (loads.empty()) return nullptr;
    auto load = std::move(loads.front());
    // Popped first, so a load requested inside done stays pending. With one load waiting, a done
    // that asks for another leaves the count at 1, not 0.
    loads.pop_front();
    auto ad = std::make_shared<Scripted>(load.unitId);
    adsHandedOut_.push_back(ad);
    // An ad without an error means success; Fail passes the reverse, a null ad with the error.
    if (load.done) load.done(ad, std::nullopt);
    return ad;
}

template <typename Ad>
bool ScriptedAdSdk::Fail(std::deque<PendingLoad<Ad>>& loads, const AdError& error) {
    if (loads.empty()) return false;
    auto load = std::move(loads.front());
    loads.pop_front();
    // A game that retries from here queues a new load, which this call does not fail as well.
    if (load.done) load.done(nullptr, error);
    return true;
}

std::shared_ptr<ScriptedInterstitialAd> ScriptedAdSdk::CompleteInterstitialLoad() {
    // Scripted must be named, as no argument carries it; Ad is deduced from the queue.
    return Complete<ScriptedInterstitialAd>(interstitialLoads_);
}
bool ScriptedAdSdk::FailInterstitialLoad(const AdError& error) {
    return Fail(interstitialLoads_, error);
}

std::shared_ptr<ScriptedRewardedAd> ScriptedAdSdk::CompleteRewardedLoad() {
    return Complete<ScriptedRewardedAd>(rewardedLoads_);
}
bool ScriptedAdSdk::FailRewardedLoad(const AdError& error) { return Fail(rewardedLoads_, error); }

std::shared_ptr<ScriptedAppOpenAd> ScriptedAdSdk::CompleteAppOpenLoad() {
    return Complete<ScriptedAppOpenAd>(appOpenLoads_);
}
bool ScriptedAdSdk::FailAppOpenLoad(const AdError& error) { return Fail(appOpenLoads_, error); }

std::optional<engine::Orientation> ScriptedAdSdk::pendingAppOpenOrientation() const {
    // Peeks without removing, so the load can still be completed or failed.
    if (appOpenLoads_.empty()) return std::nullopt;
    return appOpenLoads_.front().orientation;
}

}  // namespace ads
