#pragma once

#include <SDL.h>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace frontend {

// SDL events to the engine's input: the left mouse button is the finger (press, drag, release),
// and so is the first finger on a touch screen, through the same pointer events; the mouse events
// SDL makes up from a touch are dropped, so a touch never counts twice. Escape and Backspace are
// the device's back key; F11 and Alt+Enter ask for full screen. SDL's window points (origin top
// left) become screen pixels with the origin bottom left.
class InputMapper {
  public:
    explicit InputMapper(engine::Input& input) : input_(input) {}

    // Window size in points and drawable size in pixels (they differ on high-density displays).
    void SetGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    // Returns false when the event closes the window.
    bool Handle(const SDL_Event& event);
    bool pressed() const { return pressed_; }
    // Whether the event asks to switch between the window and full screen.
    static bool TogglesFullScreen(const SDL_Event& event);

  private:
    engine::Vec2 ToScreen(int x, int y) const;
    engine::Vec2 FingerToScreen(float x, float y) const;
    void Press(engine::Vec2 at);
    void Release();

    engine::Input& input_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    int pixelWidth_ = 1;
    int pixelHeight_ = 1;
    bool pressed_ = false;
    // The finger that holds the pointer, while one does.
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    engine::Vec2 last_;
};

}  // namespace frontend
