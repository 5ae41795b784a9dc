#pragma once

#include "platform/engine/Math.h"

namespace engine {

// The screen in pixels and how the 1920×1080 reference canvas fits into it (letterboxed).
class Screen {
  public:
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;

    void SetSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    float scaleFactor() const { return scale_; }
    // Screen pixels (origin bottom left, y up) to scene units and back.
    Vec2 ScreenToWorld(Vec2 screen) const { return (screen - offset_) / scale_; }
    Vec2 WorldToScreen(Vec2 world) const { return world * scale_ + offset_; }
    Vec2 offset() const { return offset_; }

  private:
    int width_ = 1920;
    int height_ = 1080;
    float scale_ = 1.0f;
    Vec2 offset_;
};

// The camera that converts between screen points and world points.
class Camera {
  public:
    explicit Camera(const Screen& screen) : screen_(screen) {}
    Vec3 ScreenToWorldPoint(Vec2 screen) const {
        Vec2 w = screen_.ScreenToWorld(screen);
        return {w.x, w.y, 0.0f};
    }
    Vec2 WorldToScreenPoint(Vec3 world) const { return screen_.WorldToScreen(world.xy()); }

  private:
    const Screen& screen_;
};

}  // namespace engine
