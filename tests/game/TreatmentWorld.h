#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/analytics/Analytics.h"
#include "platform/engine/Node.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace game_tests {

// An analytics service that keeps nothing beyond the trace line every event writes.
class TracedAnalytics : public analytics::Analytics {
  public:
    using analytics::Analytics::Analytics;
    void CheckDependencies(std::function<void(analytics::DependencyStatus)> done) override {
        done(analytics::DependencyStatus::Available);
    }
    analytics::AppHandle DefaultApp() const override { return {"test"}; }

  protected:
    void Record(std::string_view, const std::optional<Parameter>&) override {}
};

// The treatment scene in a test world, started for a stored patient and route, with tiny
// stand-ins for the screens it leaves to. The autoplay player plays it up to where a test is
// about; from there the test acts by hand through the world.
class TreatmentWorld {
  public:
    TreatmentWorld();

    // Stores the patient, the route and (unless nullopt) "musicVolume", loads "6-MainGame" and
    // runs its first frame, so every start step has run.
    void Start(int patient, int route = 0, std::optional<int> musicVolume = 1);

    testing_support::World& world() { return world_; }
    testing_support::TreatmentPlay& play() { return play_; }
    engine::Engine& engine() { return world_.engine(); }
    GameManager& gm();
    engine::Node& Get(const std::string& path) { return world_.Get(path); }
    // Paths under the canvas: "scene1/tray/..." is "canvas/scene1/tray/...".
    engine::Node& UI(const std::string& path) { return world_.Get("canvas/" + path); }
    bool On(const std::string& canvasPath) { return UI(canvasPath).activeInHierarchy(); }
    std::string SpriteOf(const engine::Node& node) const;

    // The player plays the stage on screen to its end, until the pop-up the game raises for it
    // is up and still; then the test's finger presses OK.
    void PlayStageAndPressOk();
    // The player plays on until stage `stage` is on screen; fails the test if it does not get
    // there.
    void PlayUntilStage(int stage);
    // Presses OK on the pop-up as it stands.
    void PressOk();

    // Trace lines from `since` (game seconds) on.
    std::vector<std::string> AdCallsSince(double since) const;
    std::vector<std::string> AnalyticsSince(double since) const;
    std::vector<std::string> LogTextsSince(double since) const;
    // The times at which the node at `path` was switched on (true) or off (false).
    std::vector<double> SwitchTimes(const std::string& path, bool on) const;
    // Clip or scene warnings of the whole run: unknown clips, missing defaults, events nobody
    // takes.
    std::vector<std::string> AssetWarnings() const;

  private:
    testing_support::World world_;
    TracedAnalytics analytics_;
    testing_support::TreatmentPlay play_{world_};
};

}  // namespace game_tests
