/*
 * Clamps each frame's real time, scales it into game time and banks that game time, from which
 * physics takes fixed ticks.
 */
#include "platform/engine/Clock.h"

#include <algorithm>

namespace engine {

double Clock::Advance(double realDt) {
    phase_ = FramePhase::Input;
    realDt = std::clamp(realDt, 0.0, Time::kMaxDeltaTime);
    ++time_.frame;
    time_.unscaledDeltaTime = realDt;
    time_.deltaTime = realDt * time_.timeScale;
    time_.realTime += realDt;
    if (time_.timeScale == 0.0) time_.heldTime += realDt;
    time_.gameTime += time_.deltaTime;
    physicsAccumulator_ += time_.deltaTime;
    return realDt;
}

bool Clock::TakePhysicsTick() {
    // At scale 1 a 0.05 s frame gives two ticks and carries 0.01 over. The epsilon keeps rounding
    // from delaying a due tick.
    if (physicsAccumulator_ + kTimeEpsilon < Time::kFixedDeltaTime) return false;
    physicsAccumulator_ -= Time::kFixedDeltaTime;
    return true;
}

bool Clock::SetTimeScale(double s) {
    const double scale = s < 0.0 ? 0.0 : s;
    if (scale == time_.timeScale) return false;
    time_.timeScale = scale;
    return true;
}

}  // namespace engine
