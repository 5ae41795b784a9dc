#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace remoteconfig {

// A default value as the game registers it: an integer, a boolean or a text.
using DefaultValue = std::variant<std::int32_t, bool, std::string>;

// One value of the configuration, kept in its text form: a boolean is "true" or "false", a
// number its shortest decimal form ("20", "2.5").
class ConfigValue {
  public:
    ConfigValue() = default;
    explicit ConfigValue(std::string text) : text_(std::move(text)) {}

    const std::string& StringValue() const { return text_; }
    // The number the text spells, or 0 when it spells none.
    double DoubleValue() const;

  private:
    std::string text_;
};

// The text form of a default.
std::string TextOf(const DefaultValue& value);

enum class LastFetchStatus { Success, Failure, Pending };
std::string_view ToString(LastFetchStatus status);  // "Success", "Failure", "Pending"

// What the last fetch did, and when it ended.
struct ConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    std::chrono::system_clock::time_point fetchTime{};
};

// The completion of a fetch.
struct FetchTask {
    bool IsCompleted = true;
    bool IsFaulted = false;
};

// An update the service pushes: the keys whose fetched values changed, or the error of a failing
// poll (empty when fine).
struct ConfigUpdateEventArgs {
    std::string Error;
    std::vector<std::string> UpdatedKeys;
};

// The remote configuration service: registered defaults, fetch, activate, values, last-fetch
// information and update listeners. Every operation is called on the main thread. A fetch's answer
// and every update reach the game on the main thread through one hop of the engine's main-thread
// queue (from the worker that read the source), never in the middle of the call that started it;
// defaults complete at the next drain too; an activation works on values already on the main
// thread and may complete within its call.
class RemoteConfig {
  public:
    using ListenerId = int;

    virtual ~RemoteConfig() = default;

    virtual void SetDefaultsAsync(std::map<std::string, DefaultValue> defaults,
                                  std::function<void()> done) = 0;
    // Fetches the document unless the values fetched last are younger than `cacheExpiry` (on the
    // engine's real time); zero always goes to the source.
    virtual void FetchAsync(std::chrono::seconds cacheExpiry,
                            std::function<void(const FetchTask&)> done) = 0;
    // Makes the last fetched or pushed values the active ones; the result says whether anything
    // changed.
    virtual void ActivateAsync(std::function<void(bool)> done) = 0;

    // Before any activation the registered default answers; a key with neither reads as empty
    // text.
    virtual ConfigValue GetValue(const std::string& key) const = 0;
    virtual ConfigInfo Info() const = 0;

    virtual ListenerId AddOnConfigUpdateListener(
        std::function<void(const ConfigUpdateEventArgs&)> listener) = 0;
    virtual void RemoveOnConfigUpdateListener(ListenerId id) = 0;
};

}  // namespace remoteconfig
