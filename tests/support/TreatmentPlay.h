#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/engine/Node.h"
#include "support/World.h"

namespace testing_support {

// Plays the treatment scene as a player would: starts it for a patient and route, drops tools
// onto their targets, plays stages 1 to 3 through and reads the trace.
class TreatmentPlay {
  public:
    explicit TreatmentPlay(World& world) : world_(world) {}

    // Stores the patient and route and loads "6-MainGame".
    void Start(int patient, int route = 0);
    GameManager& gm() const;

    // The visible body target with the tag; fails the test if there is none.
    engine::Node& Target(const std::string& tag) const;
    void Drop(const engine::Node& tool, const std::string& targetTag);
    // Waits for the stage pop-up and taps its OK button.
    void ClosePopUp();

    engine::Node& Pump() const;
    // Children of the stage-3 tool-use node, arm and hand-pointer root.
    engine::Node& T(int child) const;
    engine::Node& A(int child) const;
    engine::Node& H(int child) const;

    void PlayStage1();
    void PlayStage2();
    void PlayStage3();

    // Game time of the first / number of trace events of kind `ev` whose `key` is `value`, from
    // `since` on; -1 when there is none.
    double FirstTime(const std::string& ev, const std::string& key, const nlohmann::json& value,
                     double since = 0.0) const;
    int Count(const std::string& ev, const std::string& key, const nlohmann::json& value,
              double since = 0.0) const;
    // Game time at which the node was last switched to `on`, from `since` on; -1 when never.
    double SwitchedAt(const engine::Node& node, bool on, double since = 0.0) const;
    // The same for the first time, from `since` on.
    double FirstSwitchedAt(const engine::Node& node, bool on, double since = 0.0) const;
    // The warning lines of the trace.
    std::vector<std::string> Warnings() const;
    // The warnings of a scene asset that lacks what a step asks for: a clip, a default clip, a
    // clip event's operation, an active node for a routine.
    std::vector<std::string> AssetWarnings() const;

  private:
    World& world_;
    int patient_ = 0;
};

}  // namespace testing_support
