/*
 * Gesture calls only append steps to a queue and return at once; nothing reaches the engine until
 * Tick() runs, so gestures queued together play out one after another. The larger gestures are
 * built from presses, slides and pauses, and a single deadline, pauseUntil_, serves whichever
 * pause is at the front. A press queued without its lift leaves the finger down for the gestures
 * that follow.
 */
#include "autoplay/Hand.h"

#include <algorithm>

namespace autoplay {

using engine::Vec2;

namespace {
// How far past the target's and the tool's widths a rub goes out.
constexpr float kRubClearance = 40.0f;
constexpr int kRubApproachFrames = 10;
constexpr int kRubStrokeFrames = 3;
}  // namespace

void Hand::Press(Vec2 world) { steps_.push_back({Step::Down, world}); }

void Hand::MoveTo(Vec2 world) { steps_.push_back({Step::Move, world}); }

void Hand::Lift(Vec2 world) { steps_.push_back({Step::Up, world}); }

void Hand::Tap(Vec2 world, double hold) { Hold(world, hold); }

void Hand::Hold(Vec2 world, double seconds) {
    Press(world);
    steps_.push_back({Step::Pause, world, seconds});
    Lift(world);
}

// Queues only the points after `from`, where the finger already is: 4 frames give moves at 0.25,
// 0.5, 0.75 and 1 of the way. A count below 1 becomes 1, a single jump, which also avoids dividing
// by zero.
void Hand::Slide(Vec2 from, Vec2 to, int frames) {
    frames = std::max(1, frames);
    for (int i = 1; i <= frames; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(frames);
        MoveTo(from + (to - from) * u);
    }
}

void Hand::Drag(Vec2 from, Vec2 to, int frames, bool release) {
    DragAlong(from, {to}, frames, kRest, release);
}

void Hand::DragAlong(Vec2 from, const std::vector<Vec2>& path, int framesPerLeg, double rest,
                     bool release) {
    Press(from);
    Vec2 at = from;
    for (Vec2 next : path) {
        Slide(at, next, framesPerLeg);
        at = next;
    }
    steps_.push_back({Step::Pause, at, rest});
    if (release) Lift(at);
}

void Hand::Rub(Vec2 from, Vec2 target, float reach, int strokes) {
    Press(from);
    Slide(from, target, kRubApproachFrames);
    // Starts at 1 because the approach is already the first entry into the target: 3 strokes give
    // the approach and two trips out and back, 12 more moves.
    for (int i = 1; i < strokes; ++i) {
        Slide(target, target + Vec2{reach, 0}, kRubStrokeFrames);
        Slide(target + Vec2{reach, 0}, target, kRubStrokeFrames);
    }
    steps_.push_back({Step::Pause, target, kRest});
    Lift(target);
}

void Hand::Rub(const engine::Node& tool, const engine::Node& target, int strokes) {
    // A target 100 wide and a tool 60 wide give 100 + 60 + 40 = 200 units.
    const float reach = target.WorldRect().size.x + tool.WorldRect().size.x + kRubClearance;
    Rub(tool.position().xy(), target.position().xy(), reach, strokes);
}

void Hand::Steer(Vec2 at, Vec2 offset, std::function<bool()> until, double maxSeconds) {
    Press(at);
    Slide(at, at + offset, 4);
    steps_.push_back({Step::Pause, at + offset, maxSeconds, std::move(until)});
    Lift(at + offset);
}

void Hand::Wait(double seconds) { steps_.push_back({Step::Pause, {}, seconds}); }

void Hand::Watch(std::function<bool()> until, double maxSeconds) {
    steps_.push_back({Step::Pause, {}, maxSeconds, std::move(until)});
}

void Hand::BackKey() { steps_.push_back({Step::Back, {}}); }

bool Hand::Tick() {
    const double now =
        engine_.time().realTime;  // a person pauses in real time, even while the game stands still
    const auto& screen = engine_.screen();
    while (!steps_.empty()) {
        Step& s = steps_.front();
        if (s.kind == Step::Pause) {
            // The deadline is set when the pause reaches the front, not when it is queued, so the
            // moves before it take nothing from its length.
            if (pauseUntil_ < 0.0) pauseUntil_ = now + s.seconds;
            const bool seen = s.until && s.until();
            if (!seen && now + 1e-9 < pauseUntil_) return false;
            pauseUntil_ = -1.0;
            steps_.pop_front();
            // A finished pause uses up no frame: the next event goes out in this same tick.
            continue;
        }
        if (s.kind == Step::Back) {
            engine_.input().QueueBackKey();
            steps_.pop_front();
            return true;
        }
        const engine::PointerAction action = s.kind == Step::Down   ? engine::PointerAction::Down
                                             : s.kind == Step::Move ? engine::PointerAction::Move
                                                                    : engine::PointerAction::Up;
        engine_.input().QueuePointerAt(action, screen.WorldToScreen(s.world), s.world);
        steps_.pop_front();
        return true;  // one event a frame, as a finger on a screen
    }
    return false;
}

}  // namespace autoplay
