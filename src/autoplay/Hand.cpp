#include "autoplay/Hand.h"

#include <algorithm>

namespace autoplay {

using engine::Vec2;

void Hand::Tap(Vec2 world) {
    steps_.push_back({Step::Down, world});
    steps_.push_back({Step::Pause, world, 0.08});
    steps_.push_back({Step::Up, world});
}

void Hand::Hold(Vec2 world, double seconds) {
    steps_.push_back({Step::Down, world});
    steps_.push_back({Step::Pause, world, seconds});
    steps_.push_back({Step::Up, world});
}

void Hand::MoveTo(Vec2 from, Vec2 to, int frames) {
    frames = std::max(1, frames);
    for (int i = 1; i <= frames; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(frames);
        steps_.push_back({Step::Move, from + (to - from) * u});
    }
}

void Hand::Drag(Vec2 from, Vec2 to, int frames, bool release) {
    steps_.push_back({Step::Down, from});
    MoveTo(from, to, frames);
    // Rest on the target long enough for the physics ticks to see the contact.
    steps_.push_back({Step::Pause, to, 0.1});
    if (release) steps_.push_back({Step::Up, to});
}

void Hand::Rub(Vec2 from, Vec2 target, float reach, int strokes) {
    steps_.push_back({Step::Down, from});
    MoveTo(from, target, 10);
    for (int i = 1; i < strokes; ++i) {
        MoveTo(target, target + Vec2{reach, 0}, 3);
        MoveTo(target + Vec2{reach, 0}, target, 3);
    }
    steps_.push_back({Step::Pause, target, 0.1});
    steps_.push_back({Step::Up, target});
}

void Hand::Steer(Vec2 at, Vec2 offset, std::function<bool()> until, double maxSeconds) {
    steps_.push_back({Step::Down, at});
    MoveTo(at, at + offset, 4);
    steps_.push_back({Step::Pause, at + offset, maxSeconds, std::move(until)});
    steps_.push_back({Step::Up, at + offset});
}

void Hand::Wait(double seconds) { steps_.push_back({Step::Pause, {}, seconds}); }

void Hand::Tick() {
    const double now = engine_.time().realTime;  // a person pauses in real time, even while the game stands still
    const auto& screen = engine_.screen();
    while (!steps_.empty()) {
        Step& s = steps_.front();
        if (s.kind == Step::Pause) {
            if (pauseUntil_ < 0.0) pauseUntil_ = now + s.seconds;
            const bool seen = s.until && s.until();
            if (!seen && now + 1e-9 < pauseUntil_) return;
            pauseUntil_ = -1.0;
            steps_.pop_front();
            continue;
        }
        const engine::PointerAction action = s.kind == Step::Down   ? engine::PointerAction::Down
                                             : s.kind == Step::Move ? engine::PointerAction::Move
                                                                    : engine::PointerAction::Up;
        engine_.input().QueuePointer(action, screen.WorldToScreen(s.world));
        steps_.pop_front();
        return;  // one event a frame, as a finger on a screen
    }
}

}  // namespace autoplay
