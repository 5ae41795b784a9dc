#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace autoplay {

// Whether a warning line of the log tells of a scene asset that lacks what a step asks for: a
// clip, a default clip, a clip event's operation, an active node for a routine.
bool IsSceneAssetWarning(std::string_view text);

// What may stand in the store, key by key: every key the game writes, with the values it may
// hold. A key that is missing passes (it has not been written yet).
struct StoredRange {
    enum class Kind { Int, Float, Text, Flag };
    const char* key;
    Kind kind;
    double low = 0.0;  // Int and Float: the closed range
    double high = 0.0;
};
const std::vector<StoredRange>& StoredRanges();
// The first stored value outside its range, described; empty when all are in range.
std::string StoreOutOfRange(const store::KeyValueStore& store);

// How long a full-screen wait may last before its ad shows or gives up, in real seconds, by the
// placement or the ad format that started it.
struct WaitRoutine {
    const char* name;
    double seconds;
};
inline constexpr WaitRoutine kInterstitialWait{"interstitial", 1.0};
inline constexpr WaitRoutine kAppOpenWait{"app-open", 6.0};
inline constexpr WaitRoutine kRewardedWait{"rewarded", 7.5};

// Watches one launch of the app frame by frame, from the outside: the engine's state, the trace
// lines of the frame, the store and the ad controller's public fields. AfterFrame() names the
// first check that failed.
class MonkeyChecks {
  public:
    // Game seconds without a response to input (a press that reached a handler) or a new scene.
    static constexpr double kStuckAfter = 120.0;
    // A wait is measured on whole frames: this much over its sum is still on time.
    static constexpr double kWaitSlack = 3.0 * engine::Time::kFixedFrame + 1e-6;

    explicit MonkeyChecks(engine::Engine& engine);

    // Call after each engine step with the trace lines that step wrote. Returns the failed check,
    // described, or nothing.
    std::optional<std::string> AfterFrame(const std::vector<nlohmann::json>& events);

    int waitsSeen() const { return waitsSeen_; }

  private:
    void BeginWait(double realTime);
    std::optional<std::string> CheckWait(const std::vector<nlohmann::json>& events);

    engine::Engine& engine_;
    double lastResponse_ = 0.0;  // game time
    // The full-screen wait in progress, if any.
    bool inWait_ = false;
    double waitStart_ = 0.0;  // real time
    WaitRoutine waitRoutine_{"unknown", kRewardedWait.seconds};
    double lastPlacementRoutine_ = -1.0;  // seconds of the routine the last placement starts
    const char* lastPlacementName_ = "";
    double onScreen_ = 0.0;   // real seconds full-screen ads were open during this wait
    double openedAt_ = -1.0;  // real time the ad on screen opened; -1 when none is open
    int waitsSeen_ = 0;
    // The store and its count of changes when its values were last found in range.
    const store::KeyValueStore* checkedStore_ = nullptr;
    std::uint64_t checkedChanges_ = 0;
};

}  // namespace autoplay
