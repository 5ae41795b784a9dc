#include "frontend/InputMapper.h"

#include <algorithm>

namespace frontend {

using engine::PointerAction;

void InputMapper::SetGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    scaleX_ = windowWidth > 0 ? static_cast<float>(pixelWidth) / windowWidth : 1.0f;
    scaleY_ = windowHeight > 0 ? static_cast<float>(pixelHeight) / windowHeight : 1.0f;
    pixelWidth_ = pixelWidth;
    pixelHeight_ = pixelHeight;
}

engine::Vec2 InputMapper::ToScreen(int x, int y) const {
    // Pixel centres, so a click on the top row maps inside the screen.
    return {(x + 0.5f) * scaleX_, pixelHeight_ - (y + 0.5f) * scaleY_};
}

engine::Vec2 InputMapper::FingerToScreen(float x, float y) const {
    // A finger's place is a share of the window, 0 to 1 from the top left.
    return {std::clamp(x, 0.0f, 1.0f) * pixelWidth_,
            pixelHeight_ - std::clamp(y, 0.0f, 1.0f) * pixelHeight_};
}

void InputMapper::Press(engine::Vec2 at) {
    pressed_ = true;
    last_ = at;
    input_.QueuePointer(PointerAction::Down, last_);
}

void InputMapper::Release() {
    fingerDown_ = false;
    if (!pressed_) return;
    pressed_ = false;
    input_.QueuePointer(PointerAction::Up, last_);
}

bool InputMapper::TogglesFullScreen(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    return key == SDLK_F11 ||
           ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT));
}

bool InputMapper::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            // A press must not stay held for ever when the window loses the mouse mid-drag.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Release();
            // Leaving the window or minimising it sends the app to the background; coming back
            // brings it to the foreground.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                input_.QueueFocus(false);
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_RESTORED) {
                input_.QueueFocus(true);
            }
            break;
        // The mouse events SDL makes up from a touch are the touch's own: the finger events
        // below carry it.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                !pressed_) {
                Press(ToScreen(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID && pressed_ && !fingerDown_) {
                last_ = ToScreen(event.motion.x, event.motion.y);
                input_.QueuePointer(PointerAction::Move, last_);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT &&
                pressed_ && !fingerDown_) {
                last_ = ToScreen(event.button.x, event.button.y);
                Release();
            }
            break;
        // One finger is the pointer, as one mouse button is; other fingers meanwhile do nothing.
        case SDL_FINGERDOWN:
            if (!pressed_) {
                Press(FingerToScreen(event.tfinger.x, event.tfinger.y));
                fingerDown_ = true;
                finger_ = event.tfinger.fingerId;
            }
            break;
        case SDL_FINGERMOTION:
            if (fingerDown_ && event.tfinger.fingerId == finger_) {
                last_ = FingerToScreen(event.tfinger.x, event.tfinger.y);
                input_.QueuePointer(PointerAction::Move, last_);
            }
            break;
        case SDL_FINGERUP:
            if (fingerDown_ && event.tfinger.fingerId == finger_) {
                last_ = FingerToScreen(event.tfinger.x, event.tfinger.y);
                Release();
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat == 0 &&
                (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_BACKSPACE ||
                 event.key.keysym.sym == SDLK_AC_BACK)) {
                input_.QueueBackKey();
            }
            break;
        default:
            break;
    }
    return true;
}

}  // namespace frontend
