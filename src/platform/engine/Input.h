#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

enum class PointerAction { Down, Move, Up };

class Screen;

struct RawPointer {
    PointerAction action = PointerAction::Down;
    Vec2 position;  // screen pixels, origin bottom left, y up
    // The same point in design units (the 1920×1080 reference canvas). What the game does with a
    // touch depends on this alone, so a path in design units plays the same at any window size.
    Vec2 world;
    // Whoever queued the event named the design point itself (the scripted player, a replay of
    // it); otherwise it is worked out from the screen point when the frame samples input.
    bool worldGiven = false;
};

// Touch / mouse and back-key input. The front end or a test queues raw events at any time; the
// engine samples them at the start of a frame, so the whole frame sees one input state.
class Input {
  public:
    void QueuePointer(PointerAction action, Vec2 screenPosition);
    // A touch at a point in design units, shown on the screen at `screenPosition`.
    void QueuePointerAt(PointerAction action, Vec2 screenPosition, Vec2 world);
    void QueueBackKey();
    // The window gained (true) or lost (false) the player's attention: focus, or minimising.
    void QueueFocus(bool focused);

    // Sampled state, valid for the current frame.
    bool GetMouseButton(int button) const { return button == 0 && held_; }
    bool GetMouseButtonDown(int button) const { return button == 0 && pressedThisFrame_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && releasedThisFrame_; }
    Vec2 mousePosition() const { return position_; }
    // The same in design units.
    Vec2 pointerWorld() const { return world_; }
    int touchCount() const { return held_ ? 1 : 0; }
    bool backKeyDown() const { return backThisFrame_; }

    // What is drawn over everything (a dialog, a full-screen ad) holds the back key while it is
    // up: a back key goes to the holder that took it last and still holds it, when the frame
    // samples input, and nothing else sees it that frame, so the screen under it stays. Holding
    // again under the same owner replaces that owner's holder and puts it on top; releasing lets
    // the one under it have the key again, and with none left the key reaches the screen.
    void HoldBackKey(const void* owner, std::function<void()> onBack);
    void ReleaseBackKey(const void* owner);
    bool backKeyHeld() const { return !backHolders_.empty(); }

  private:
    friend class Engine;
    friend class InputRecorder;
    // Engine side: the queued events become this frame's, their design points worked out on
    // `screen` where not given.
    void Sample(const Screen& screen);
    const std::vector<RawPointer>& frameEvents() const { return frameEvents_; }
    const std::vector<bool>& frameFocus() const { return frameFocus_; }

    std::vector<RawPointer> queued_;
    std::vector<RawPointer> frameEvents_;
    int queuedBack_ = 0;
    std::vector<bool> queuedFocus_;
    std::vector<bool> frameFocus_;
    bool held_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    bool backThisFrame_ = false;
    bool backPressedThisFrame_ = false;  // before a holder took it: what a recording keeps
    std::vector<std::pair<const void*, std::function<void()>>> backHolders_;
    Vec2 position_;
    Vec2 world_;
};

}  // namespace engine
