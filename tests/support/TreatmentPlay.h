#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "autoplay/AutoplayPlayer.h"
#include "game/GameManager.h"
#include "platform/engine/Node.h"
#include "support/World.h"

namespace testing_support {

// The treatment scene for a stored patient and route, played by the autoplay player with the
// world's hand up to the step or the stage a test is about; from there the test acts by hand
// through the world. The player plays by its own rules, so the stage tests and the end-to-end
// tests play one way.
class TreatmentPlay {
  public:
    explicit TreatmentPlay(World& world) : world_(world) {}

    // Stores the patient and the route and loads "6-MainGame"; `setUp`, if given, changes the
    // scene before its first frame (another arrangement of the scene). Its start steps have run.
    void Start(int patient, int route = 0, const std::function<void(GameManager&)>& setUp = {});
    GameManager& gm() const;
    int patient() const { return gm().CharacterNumber(); }
    int variant() const { return GameManager::VariantOf(patient()); }

    // The player plays on until `step` is the next thing it would do, and leaves it undone.
    // Called again, it plays on from what the screen shows then.
    ::testing::AssertionResult PlayUntil(const std::string& step);
    // The player plays on until stage `stage` (1 to 7) is on screen, no pop-up lies over it and
    // the hand is at rest.
    ::testing::AssertionResult PlayUntilStage(int stage);
    // The player plays the treatment to its end, or until it gives up; `everyFrame`, if given, is
    // called after each frame.
    void PlayToTheEnd(const std::function<void()>& everyFrame = {});
    const autoplay::AutoplayPlayer& player() const { return *player_; }
    // The player started by Start() plays with taps only, never dragging.
    void PlayWithTaps(bool taps) { taps_ = taps; }

    // The visible body target with the tag; fails the test if there is none.
    engine::Node& Target(const std::string& tag) const;
    // Carries `tool` onto the visible target tagged `targetTag`.
    void Drop(const engine::Node& tool, const std::string& targetTag);
    // The pump of the patient's blood-pressure machine.
    engine::Node& Pump() const;

  private:
    // Frame by frame until `reached()` holds, the player stops playing or a frame cap is hit;
    // returns whether `reached()` came.
    bool Run(const std::function<bool()>& reached, const std::function<void()>& everyFrame = {});
    ::testing::AssertionResult Play(const std::function<bool()>& reached, const std::string& what);

    World& world_;
    std::unique_ptr<autoplay::AutoplayPlayer> player_;
    bool taps_ = false;
};

}  // namespace testing_support
