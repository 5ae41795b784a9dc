#include "frontend/InputMapper.h"

namespace frontend {

using engine::PointerAction;

void InputMapper::SetGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    scaleX_ = windowWidth > 0 ? static_cast<float>(pixelWidth) / windowWidth : 1.0f;
    scaleY_ = windowHeight > 0 ? static_cast<float>(pixelHeight) / windowHeight : 1.0f;
    pixelHeight_ = pixelHeight;
}

engine::Vec2 InputMapper::ToScreen(int x, int y) const {
    // Pixel centres, so a click on the top row maps inside the screen.
    return {(x + 0.5f) * scaleX_, pixelHeight_ - (y + 0.5f) * scaleY_};
}

void InputMapper::Release() {
    if (!pressed_) return;
    pressed_ = false;
    input_.QueuePointer(PointerAction::Up, last_);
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
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !pressed_) {
                pressed_ = true;
                last_ = ToScreen(event.button.x, event.button.y);
                input_.QueuePointer(PointerAction::Down, last_);
            }
            break;
        case SDL_MOUSEMOTION:
            if (pressed_) {
                last_ = ToScreen(event.motion.x, event.motion.y);
                input_.QueuePointer(PointerAction::Move, last_);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
                last_ = ToScreen(event.button.x, event.button.y);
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
