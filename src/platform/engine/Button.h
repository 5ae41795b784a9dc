#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Behaviour.h"

namespace engine {

// A button: a tap on it calls its listeners while it is clickable.
class Button : public Behaviour {
  public:
    bool clickable() const { return clickable_; }
    void SetClickable(bool on) { clickable_ = on; }
    void RemoveAllListeners() { listeners_.clear(); }
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    std::size_t listenerCount() const { return listeners_.size(); }

    unsigned PointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
    void OnPointerClick(const PointerEvent&) override;

  private:
    bool clickable_ = true;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
