#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace engine {

enum class SliderDirection { LeftToRight, BottomToTop };

// A slider: a value within a range. Dragging along its direction changes the value by the
// movement over the slider's length (in canvas units); `interactable` off ignores the finger.
class Slider : public Behaviour {
  public:
    float value() const { return value_; }
    void SetValue(float v);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void SetRange(float min, float max);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    SliderDirection direction() const { return direction_; }
    void SetDirection(SliderDirection d) { direction_ = d; }
    // The fraction of the range the value stands at, 0..1.
    float normalizedValue() const;
    void AddListener(std::function<void(float)> listener) {
        listeners_.push_back(std::move(listener));
    }
    void RemoveAllListeners() { listeners_.clear(); }

    unsigned PointerEvents() const override {
        return kPointerDown | kPointerBeginDrag | kPointerDrag | kPointerEndDrag | kPointerUp;
    }
    void OnDrag(const PointerEvent& e) override;

  private:
    float value_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 1.0f;
    bool interactable_ = true;
    SliderDirection direction_ = SliderDirection::LeftToRight;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace engine
