#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/remoteconfig/RemoteConfig.h"

namespace remoteconfig {

// A remote configuration service the test scripts: it holds a server document (service key to
// the value's text form), answers a fetch with it or with a failure, and pushes updates when the
// test says so. Like the real service, every completion and update reaches the game through the
// engine's main-thread queue, at the start of a later frame. It registers itself with the engine
// and takes itself out again when it goes, so declare it after the world.
class ScriptedRemoteConfig final : public RemoteConfig {
  public:
    enum class FetchOutcome { Success, Failure, Unfinished };

    explicit ScriptedRemoteConfig(engine::Engine& engine);
    ~ScriptedRemoteConfig() override;

    // --- Script ---------------------------------------------------------------------------
    // What the server holds now; a fetch or a pushed update takes it from here.
    void SetServerValue(const std::string& serviceKey, const std::string& text) {
        server_[serviceKey] = text;
    }
    void SetFetchOutcome(FetchOutcome outcome) { outcome_ = outcome; }
    // Holds the completion of set-defaults until ReleaseDefaults(), so a fetch can finish first.
    void HoldDefaults() { holdDefaults_ = true; }
    void ReleaseDefaults();
    // An update of the given keys, their values taken from the server document, or an error.
    void PushUpdate(const std::vector<std::string>& keys);
    void PushError(const std::string& error);

    // --- What the game did ------------------------------------------------------------------
    const std::map<std::string, DefaultValue>& defaults() const { return defaults_; }
    int setDefaultsCalls() const { return setDefaultsCalls_; }
    int fetchCalls() const { return fetchCalls_; }
    int activateCalls() const { return activateCalls_; }
    std::size_t listenerCount() const { return listeners_.size(); }

    // --- RemoteConfig -----------------------------------------------------------------------
    void SetDefaultsAsync(std::map<std::string, DefaultValue> defaults,
                          std::function<void()> done) override;
    void FetchAsync(std::chrono::seconds cacheExpiry,
                    std::function<void(const FetchTask&)> done) override;
    void ActivateAsync(std::function<void(bool)> done) override;
    ConfigValue GetValue(const std::string& key) const override;
    ConfigInfo Info() const override { return info_; }
    ListenerId AddOnConfigUpdateListener(
        std::function<void(const ConfigUpdateEventArgs&)> listener) override;
    void RemoveOnConfigUpdateListener(ListenerId id) override;

  private:
    void Post(std::function<void()> work);
    void Deliver(const ConfigUpdateEventArgs& args);

    engine::Engine& engine_;
    std::shared_ptr<engine::MainThreadQueue> queue_;
    // Work posted to the queue does nothing once the double is gone.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();

    std::map<std::string, std::string> server_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
    std::map<std::string, DefaultValue> defaults_;
    ConfigInfo info_;
    FetchOutcome outcome_ = FetchOutcome::Success;
    bool holdDefaults_ = false;
    std::function<void()> heldDefaults_;

    std::map<ListenerId, std::function<void(const ConfigUpdateEventArgs&)>> listeners_;
    ListenerId nextListener_ = 1;
    int setDefaultsCalls_ = 0;
    int fetchCalls_ = 0;
    int activateCalls_ = 0;
};

}  // namespace remoteconfig
