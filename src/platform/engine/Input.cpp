#include "platform/engine/Input.h"

namespace engine {

void Input::QueuePointer(PointerAction action, Vec2 screenPosition) {
    queued_.push_back({action, screenPosition});
}

void Input::QueueBackKey() { ++queuedBack_; }

void Input::QueueFocus(bool focused) { queuedFocus_.push_back(focused); }

void Input::Sample() {
    frameEvents_.clear();
    frameEvents_.swap(queued_);
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    backThisFrame_ = queuedBack_ > 0;
    queuedBack_ = 0;
    frameFocus_.clear();
    frameFocus_.swap(queuedFocus_);
    for (const auto& e : frameEvents_) {
        position_ = e.position;
        if (e.action == PointerAction::Down) {
            held_ = true;
            pressedThisFrame_ = true;
        } else if (e.action == PointerAction::Up) {
            held_ = false;
            releasedThisFrame_ = true;
        }
    }
    if (backThisFrame_ && backHolder_) {
        backThisFrame_ = false;
        auto holder = backHolder_;  // it may let go of itself
        holder();
    }
}

}  // namespace engine
