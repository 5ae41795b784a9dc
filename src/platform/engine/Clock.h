#pragma once

#include <cstdint>

namespace engine {

// How far two times may lie apart and still count as the same moment.
inline constexpr double kTimeEpsilon = 1e-9;

struct Time {
    double gameTime = 0.0;   // advances by real time × time scale
    double realTime = 0.0;   // always advances
    double deltaTime = 0.0;  // game time of this frame
    double unscaledDeltaTime = 0.0;
    double timeScale = 1.0;
    // Real time that passed while the time scale stood at 0 (a full-screen ad holds the game).
    double heldTime = 0.0;
    std::uint64_t frame = 0;
    // What a bounded run counts: game time, and real time while game time stands still, so a
    // run ends within its bound even under an ad that nobody closes.
    double runTime() const { return gameTime + heldTime; }
    static constexpr double kFixedDeltaTime = 0.02;  // physics tick, in game time
    static constexpr double kMaxDeltaTime =
        0.1;  // a longer frame is clamped to this, in every build
    static constexpr double kFixedFrame = 1.0 / 60.0;
};

// The phases of one frame, in the order they run; a later phase compares greater.
enum class FramePhase {
    Idle,        // between frames
    Input,       // time advanced, main-thread queue drained, input sampled
    Physics,     // physics ticks, trigger contacts
    Pointers,    // pointer events
    Starts,      // pending start steps
    Ticks,       // frame ticks
    Routines,    // due routines and delayed calls
    Clips,       // clip players advance
    EndOfFrame,  // end-of-frame steps and end-of-frame waits
    Cleanup,     // deferred destroys, pending scene load
};

// The engine's time: each frame is handed the real time that passed, which advances real time,
// and game time by the time scale; physics ticks are taken from the game time that passed.
class Clock {
  public:
    const Time& time() const { return time_; }
    FramePhase phase() const { return phase_; }
    void SetPhase(FramePhase phase) { phase_ = phase; }
    // Starts a frame of `realDt` seconds (clamped to [0, Time::kMaxDeltaTime]); the clamped step.
    double Advance(double realDt);
    // Whether one more physics tick is due in this frame; takes it if so.
    bool TakePhysicsTick();
    // False when the scale (negative ones count as 0) is the one the clock already has.
    bool SetTimeScale(double scale);

  private:
    Time time_;
    double physicsAccumulator_ = 0.0;
    FramePhase phase_ = FramePhase::Idle;
};

}  // namespace engine
