#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"

namespace autoplay {

// A player's finger, and the one place where gestures become raw pointer events: each gesture
// is queued as steps, and Tick() hands the engine one event a frame, the way a touch screen
// would deliver them. Points are in world units; the hand turns them into screen pixels.
class Hand {
  public:
    // How long a tap keeps the finger down, in real seconds.
    static constexpr double kTapHold = 0.08;
    // How long a carried tool rests on its target before the finger lifts: long enough for the
    // physics ticks to see the contact.
    static constexpr double kRest = 0.1;

    explicit Hand(engine::Engine& engine) : engine_(engine) {}

    // One pointer event each, for a gesture spelled out step by step.
    void Press(engine::Vec2 world);
    void MoveTo(engine::Vec2 world);
    void Lift(engine::Vec2 world);

    // Press and release on one spot; a hold of 0 lifts on the frame after the press.
    void Tap(engine::Vec2 world, double hold = kTapHold);
    void Hold(engine::Vec2 world, double seconds);
    // Press at `from`, move to `to` over `frames` frames, rest, release unless `release` is false.
    void Drag(engine::Vec2 from, engine::Vec2 to, int frames = 12, bool release = true);
    // Press at `from` and move through `path`, `framesPerLeg` frames a leg; rest `rest` seconds
    // on the last point, then release unless `release` is false.
    void DragAlong(engine::Vec2 from, const std::vector<engine::Vec2>& path, int framesPerLeg,
                   double rest = kRest, bool release = true);
    // Press at `from`, move onto `target`, then back and forth `strokes` times across it.
    void Rub(engine::Vec2 from, engine::Vec2 target, float reach, int strokes);
    // Rubs `tool` across `target`, out far enough each stroke for the tool's rectangle to leave
    // the target's and back: one entry into the target per stroke.
    void Rub(const engine::Node& tool, const engine::Node& target, int strokes);
    // Press at `at`, move the finger by `offset` and keep it there until `until()` holds or
    // `maxSeconds` of real time have passed, then lift it: a stick held while watching what it
    // moves.
    void Steer(engine::Vec2 at, engine::Vec2 offset, std::function<bool()> until,
               double maxSeconds);
    // Stay still for a while without touching.
    void Wait(double seconds);
    // Stay still, watching, until `until()` holds or `maxSeconds` of real time have passed.
    void Watch(std::function<bool()> until, double maxSeconds);
    // Press the device's back key (Escape in the window) once.
    void BackKey();

    bool busy() const { return !steps_.empty(); }
    // Queues this frame's event, if any; call once before each engine step. Returns whether an
    // event was queued.
    bool Tick();

  private:
    struct Step {
        enum Kind { Down, Move, Up, Pause, Back };
        Step(Kind k, engine::Vec2 w, double s = 0.0, std::function<bool()> u = {})
            : kind(k), world(w), seconds(s), until(std::move(u)) {}
        Kind kind;
        engine::Vec2 world;
        double seconds;               // Pause: real seconds to wait
        std::function<bool()> until;  // Pause: ends early once this holds
    };
    void Slide(engine::Vec2 from, engine::Vec2 to, int frames);
    engine::Engine& engine_;
    std::deque<Step> steps_;
    double pauseUntil_ = -1.0;
};

}  // namespace autoplay
