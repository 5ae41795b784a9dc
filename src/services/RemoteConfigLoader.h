#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/remoteconfig/RemoteConfig.h"
#include "services/BuildSettings.h"

// The bridge between the remote configuration service and the game. It registers the default
// table with the service, fetches the server's values, listens for the values the service pushes
// later, and after every change copies the whole table into the key-value store under the plain
// keys; the ad controller only reads the store, and is told when new values are there. A number
// outside its key's range, or no finite number at all, is ignored with one warning naming the key
// and the value: the value stored before stays (the default on a first run).
//
// It does nothing by itself: the ad controller holds it in `RC` and starts it once, when its
// analytics check has finished. Every completion it waits for arrives on the main thread. After
// every copy into the store it tells its listeners, in the order they were added, in the same
// frame: their owners add them (the promotion's scene asset, then the ad controller's start step),
// and the loader knows none of them.
class RemoteConfigLoader : public engine::Behaviour {
  public:
    // The default table handed to the service, under the platform's service keys; filled once.
    std::map<std::string, remoteconfig::DefaultValue> defaultValues;
    // Build setting: the platform decides the service keys ("ios_" before each on iOS) and whether
    // there is a table at all (none in an editor run).
    BuildPlatform platform = BuildPlatform::Android;

    void OnDestroy() override;

    // Called after every copy of the values into the store, in the order they were added.
    using SavedListener = std::function<void()>;
    void AddOnSavedListener(SavedListener listener);

    // Defaults, then a fetch, then the update listener. Runs once in the loader's life: a second
    // call changes nothing.
    void RemoteConfigInit();
    void DefaultValues();
    void FetchDataAsync();
    void FetchComplete(const remoteconfig::FetchTask& fetchTask);
    // Copies every key from `remoteConfig` into the store, then tells the readers.
    void SaveKeysInPref(const remoteconfig::RemoteConfig& remoteConfig);
    void ConfigUpdateListenerEventHandler(remoteconfig::RemoteConfig* sender,
                                          const remoteconfig::ConfigUpdateEventArgs& args);

  private:
    using ValueOf = std::function<remoteconfig::ConfigValue(const std::string& serviceKey)>;

    template <typename F>
    auto WhileAlive(F f);

    remoteconfig::RemoteConfig* service() const;
    std::string ServiceKey(const std::string& plainKey) const;
    void FillDefaultValues();
    void CopyIntoStore(const ValueOf& valueOf);

    bool started_ = false;
    std::vector<SavedListener> savedListeners_;
    // The out-of-range values warned about already ("key=value"), so each is warned about once.
    std::set<std::string> warned_;
    std::optional<remoteconfig::RemoteConfig::ListenerId> listener_;
    // Completions the service still holds do nothing once the loader is gone.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};
