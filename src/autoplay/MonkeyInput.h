#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "autoplay/Hand.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"

namespace autoplay {

// A child let loose on the screen: random taps, drags along random paths, long presses and back
// key presses, aimed mostly at what can be touched now, sometimes at any point of the screen.
// Now and then it does what the autoplay player would do next instead, so that a run gets deep
// into the game (through a treatment to its end screen) and goes wild there. Every gesture goes
// through the one hand, so it reaches the game as real pointer events and the back key. Each
// choice is drawn from the one generator it is given, so a seed gives one run.
class MonkeyInput {
  public:
    // Share of gestures aimed at a node that takes a touch, when there is one.
    static constexpr double kAimAtNodes = 0.8;
    // Share of gestures that are the autoplay player's next step, when it has one.
    static constexpr double kGuided = 0.5;

    MonkeyInput(engine::Engine& engine, std::mt19937_64& random);

    // Call once before each engine step.
    void Tick();
    // Gestures begun so far.
    std::uint64_t gestures() const { return gestures_; }

    // The nodes that take a touch now: seen, with a behaviour that wants pointer events, under
    // no other node at their centre, while the screen takes touches.
    static std::vector<engine::Node*> Touchable(const engine::Engine& engine);

  private:
    double Uniform(double low, double high);
    int Between(int low, int high);  // inclusive
    engine::Vec2 RandomPoint();
    engine::Vec2 AimPoint(const std::vector<engine::Node*>& touchable);
    // Whether the autoplay player took its next step with the hand (and gave it its first tick).
    bool GuidedStep();
    // Queues the next gesture; returns whether the hand has already had this frame's tick.
    bool BeginGesture();

    engine::Engine& engine_;
    std::mt19937_64& random_;
    Hand hand_;
    std::unique_ptr<AutoplayPlayer> guide_;
    double nextGestureAt_ = 0.0;  // real time
    std::uint64_t gestures_ = 0;
};

}  // namespace autoplay
