/*
 * Moves values through three stages: the server document, the fetched copy and the active copy
 * that GetValue reads ahead of the defaults. Fetching or pushing fills the fetched copy, and only
 * ActivateAsync makes it visible to the game. Completions and listener calls go through Post, so
 * they run from the engine's queue rather than inside the call that caused them.
 */
#include "support/ScriptedRemoteConfig.h"

#include <utility>

namespace remoteconfig {

ScriptedRemoteConfig::ScriptedRemoteConfig(engine::Engine& engine)
    : engine_(engine), queue_(engine.mainThreadQueue()) {
    engine_.services().Set<RemoteConfig>(this);
}

ScriptedRemoteConfig::~ScriptedRemoteConfig() {
    // Unregisters only itself; a service registered later in its place stays.
    if (engine_.services().Get<RemoteConfig>() == this) {
        engine_.services().Set<RemoteConfig>(nullptr);
    }
}

void ScriptedRemoteConfig::Post(std::function<void()> work) {
    // Queued work holds a raw this, and the queue can outlive the object. The weak pointer expires
    // with lifetime_, which turns leftover work into a no-op.
    queue_->Post([alive = std::weak_ptr<char>(lifetime_), work = std::move(work)] {
        if (alive.lock()) work();
    });
}

void ScriptedRemoteConfig::SetDefaultsAsync(std::map<std::string, DefaultValue> defaults,
                                            std::function<void()> done) {
    ++setDefaultsCalls_;
    // The defaults apply at once even when held; only the completion waits.
    defaults_ = std::move(defaults);
    if (holdDefaults_) {
        heldDefaults_ = std::move(done);
        return;
    }
    Post(std::move(done));
}

void ScriptedRemoteConfig::ReleaseDefaults() {
    holdDefaults_ = false;
    // The exchange empties the slot, so a second release posts nothing.
    if (heldDefaults_) Post(std::exchange(heldDefaults_, nullptr));
}

void ScriptedRemoteConfig::FetchAsync(std::chrono::seconds /*cacheExpiry*/,
                                      std::function<void(const FetchTask&)> done) {
    ++fetchCalls_;
    // Outcome and server document are read when the work runs, so a test can still change them
    // after the game has called FetchAsync.
    Post([this, done = std::move(done)] {
        FetchTask task;
        switch (outcome_) {
            case FetchOutcome::Success:
                fetched_ = server_;
                info_ = {LastFetchStatus::Success, std::chrono::system_clock::now()};
                break;
            case FetchOutcome::Failure:
                info_ = {LastFetchStatus::Failure, std::chrono::system_clock::now()};
                task.IsFaulted = true;
                break;
            // done is still called, with IsCompleted false, and info_ keeps its last result.
            case FetchOutcome::Unfinished:
                task.IsCompleted = false;
                break;
        }
        done(task);
    });
}

void ScriptedRemoteConfig::ActivateAsync(std::function<void(bool)> done) {
    ++activateCalls_;
    // Compared before the copy. After one fetch of a new value, the first activation reports true
    // and a second one false.
    const bool changed = active_ != fetched_;
    active_ = fetched_;
    Post([done = std::move(done), changed] { done(changed); });
}

ConfigValue ScriptedRemoteConfig::GetValue(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return ConfigValue(it->second);
    if (auto it = defaults_.find(key); it != defaults_.end())
        return ConfigValue(TextOf(it->second));
    return {};
}

RemoteConfig::ListenerId ScriptedRemoteConfig::AddOnConfigUpdateListener(
    std::function<void(const ConfigUpdateEventArgs&)> listener) {
    listeners_[nextListener_] = std::move(listener);
    return nextListener_++;
}

void ScriptedRemoteConfig::RemoveOnConfigUpdateListener(ListenerId id) { listeners_.erase(id); }

void ScriptedRemoteConfig::PushUpdate(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        // Only the named keys are merged. A key the server lacks keeps its fetched value but is
        // still listed in the update.
        if (auto it = server_.find(key); it != server_.end()) fetched_[key] = it->second;
    }
    Deliver({"", keys});
}

void ScriptedRemoteConfig::PushError(const std::string& error) { Deliver({error, {}}); }

void ScriptedRemoteConfig::Deliver(const ConfigUpdateEventArgs& args) {
    Post([this, args] {
        // A listener may take itself out while it runs.
        const auto listeners = listeners_;
        // The copy is made at delivery, so listeners added after the push but before that frame
        // are called too.
        for (const auto& [id, listener] : listeners) listener(args);
    });
}

}  // namespace remoteconfig
