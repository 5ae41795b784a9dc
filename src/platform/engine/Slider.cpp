/*
 * Keeps a value within a range and tells listeners when it changes; drags and range changes both
 * go through SetValue, so clamping and notifying happen in one place.
 */
#include "platform/engine/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace engine {

void Slider::SetValue(float v) {
    // std::clamp would let NaN through, and NaN equals nothing, so the check for no change would
    // fail each time.
    if (std::isnan(v)) v = min_;
    float clamped = std::clamp(v, min_, max_);
    if (clamped == value_) return;
    value_ = clamped;
    // The calls run over a copy, so a listener may add or remove listeners meanwhile.
    auto listeners = listeners_;
    for (auto& l : listeners) l(value_);
}

void Slider::SetRange(float min, float max) {
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    SetValue(value_);
}

float Slider::normalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::OnDrag(const PointerEvent& e) {
    if (!interactable_) return;
    const Rect r = node()->WorldRect();
    const bool horizontal = direction_ == SliderDirection::LeftToRight;
    const float length = horizontal ? r.size.x : r.size.y;
    if (length <= 0.0f) return;
    const float moved = horizontal ? e.worldDelta.x : e.worldDelta.y;
    // With a range of 0..1 and a length of 400, moving 100 adds 0.25.
    SetValue(value_ + moved / length * (max_ - min_));
}

}  // namespace engine
