#pragma once

#include <SDL.h>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace frontend {

// SDL events to the engine's input: the left mouse button is the finger (press, drag, release),
// Escape and Backspace are the device's back key. SDL's window points (origin top left) become
// screen pixels with the origin bottom left.
class InputMapper {
  public:
    explicit InputMapper(engine::Input& input) : input_(input) {}

    // Window size in points and drawable size in pixels (they differ on high-density displays).
    void SetGeometry(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
    // Returns false when the event closes the window.
    bool Handle(const SDL_Event& event);
    bool pressed() const { return pressed_; }

  private:
    engine::Vec2 ToScreen(int x, int y) const;
    void Release();

    engine::Input& input_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    int pixelHeight_ = 1;
    bool pressed_ = false;
    engine::Vec2 last_;
};

}  // namespace frontend
