#pragma once

#include <deque>
#include <functional>

#include "platform/engine/Engine.h"

namespace autoplay {

// A player's finger: gestures become raw pointer events queued one frame at a time, the way a
// touch screen would deliver them.
class Hand {
public:
    explicit Hand(engine::Engine& engine) : engine_(engine) {}

    void Tap(engine::Vec2 world);
    void Hold(engine::Vec2 world, double seconds);
    // Press at `from`, move to `to` over `frames` frames, stay a few frames, release.
    void Drag(engine::Vec2 from, engine::Vec2 to, int frames = 12, bool release = true);
    // Press at `from`, move onto `target`, then back and forth `strokes` times across it.
    void Rub(engine::Vec2 from, engine::Vec2 target, float reach, int strokes);
    // Press at `at`, move the finger by `offset` and keep it there until `until()` holds or
    // `maxSeconds` of real time have passed, then lift it: a stick held while watching what it
    // moves.
    void Steer(engine::Vec2 at, engine::Vec2 offset, std::function<bool()> until, double maxSeconds);
    // Stay still for a while without touching.
    void Wait(double seconds);

    bool busy() const { return !steps_.empty(); }
    // Queues this frame's events; call once before each engine step.
    void Tick();

private:
    struct Step {
        enum Kind { Down, Move, Up, Pause };
        Step(Kind k, engine::Vec2 w, double s = 0.0, std::function<bool()> u = {})
            : kind(k), world(w), seconds(s), until(std::move(u)) {}
        Kind kind;
        engine::Vec2 world;
        double seconds;  // Pause: real seconds to wait
        std::function<bool()> until;  // Pause: ends early once this holds
    };
    void MoveTo(engine::Vec2 from, engine::Vec2 to, int frames);
    engine::Engine& engine_;
    std::deque<Step> steps_;
    double pauseUntil_ = -1.0;
};

}  // namespace autoplay
