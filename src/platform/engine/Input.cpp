/*
 * Collects raw input in queues and turns it into one fixed state per frame. The Queue methods may
 * be called at any time; Sample() takes over what has gathered, so anything queued later waits for
 * the next frame.
 */
#include "platform/engine/Input.h"

#include "platform/engine/Screen.h"

namespace engine {

void Input::QueuePointer(PointerAction action, Vec2 screenPosition) {
    queued_.push_back({action, screenPosition, {}, false});
}

void Input::QueuePointerAt(PointerAction action, Vec2 screenPosition, Vec2 world) {
    queued_.push_back({action, screenPosition, world, true});
}

void Input::QueueBackKey() { ++queuedBack_; }

void Input::HoldBackKey(const void* owner, std::function<void()> onBack) {
    // Dropping the old entry first keeps one holder per owner and puts the new one on top. An
    // empty `onBack` therefore just releases.
    ReleaseBackKey(owner);
    if (onBack) backHolders_.emplace_back(owner, std::move(onBack));
}

void Input::ReleaseBackKey(const void* owner) {
    std::erase_if(backHolders_, [owner](const auto& h) { return h.first == owner; });
}

void Input::QueueFocus(bool focused) { queuedFocus_.push_back(focused); }

void Input::Sample(const Screen& screen) {
    frameEvents_.clear();
    frameEvents_.swap(queued_);
    pressedThisFrame_ = false;
    releasedThisFrame_ = false;
    // Several back presses between two samples count as one.
    backThisFrame_ = queuedBack_ > 0;
    backPressedThisFrame_ = backThisFrame_;
    queuedBack_ = 0;
    frameFocus_.clear();
    frameFocus_.swap(queuedFocus_);
    for (auto& e : frameEvents_) {
        if (!e.worldGiven) e.world = screen.ScreenToWorld(e.position);
        position_ = e.position;
        world_ = e.world;
        // A Down and an Up in one frame set both the pressed and the released flag, and leave
        // held_ false.
        if (e.action == PointerAction::Down) {
            held_ = true;
            pressedThisFrame_ = true;
        } else if (e.action == PointerAction::Up) {
            held_ = false;
            releasedThisFrame_ = true;
        }
    }
    if (backThisFrame_ && !backHolders_.empty()) {
        backThisFrame_ = false;
        // Calling a copy keeps the function alive even if it erases its own entry from
        // backHolders_.
        auto holder = backHolders_.back().second;  // it may let go of itself
        holder();
    }
}

}  // namespace engine
