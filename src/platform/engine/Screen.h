#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class ScreenAnchor;

// The screen in pixels and how the 1920×1080 reference canvas fits into it. The canvas is scaled
// to match the safe area's width or its height, whichever keeps all of it in view, and centred
// there; what lies beyond it, up to the screen's edges, is shown too: a picture that covers the
// whole canvas reaches every edge (Reach), and an anchored element keeps to the corner or edge
// of the safe area it is anchored to (ScreenAnchor). A 16:9 screen shows exactly the canvas.
class Screen {
  public:
    static constexpr float kReferenceWidth = 1920.0f;
    static constexpr float kReferenceHeight = 1080.0f;

    Screen() = default;
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    void SetSize(int width, int height);
    // The part of the screen clear of notches and rounded corners, as the pixels taken from each
    // edge; all 0 (the whole screen, as a desktop window is) unless the platform says otherwise.
    // Insets that leave less than a pixel are ignored.
    void SetSafeInsets(int left, int top, int right, int bottom);
    int width() const { return width_; }
    int height() const { return height_; }
    float scaleFactor() const { return scale_; }
    // Screen pixels (origin bottom left, y up) to scene units and back.
    Vec2 ScreenToWorld(Vec2 screen) const { return (screen - offset_) / scale_; }
    Vec2 WorldToScreen(Vec2 world) const { return world * scale_ + offset_; }
    Vec2 offset() const { return offset_; }

    // The whole screen and its safe area, in scene units.
    Rect Visible() const;
    Rect Safe() const;
    // Where a rectangle reaches on this screen: one that covers the whole reference canvas (a
    // background, a dim, a full-screen panel) reaches the whole screen; any other is itself.
    Rect Reach(const Rect& r) const;

    // The strip along the top and bottom edges of the canvas that its layout keeps free of
    // controls, for a banner (the adaptive banner of a 16:9 screen is this high).
    static constexpr float kBannerRoom = 120.0f;
    // The strip along the top (edge 1) or bottom (edge -1) of the safe area that a banner takes,
    // in scene units; edge 0 is none. Elements anchored to that edge keep clear of it, and a
    // banner taller than kBannerRoom moves the canvas away from it, scaled down as need be.
    void SetBannerStrip(int edge, float height);
    int bannerEdge() const { return bannerEdge_; }
    float bannerHeight() const { return bannerHeight_; }
    // Whether any anchored element stands elsewhere than at its place on a 16:9 screen.
    bool shifted() const { return shifted_; }

  private:
    friend class ScreenAnchor;
    void Fit();
    void Relayout();

    int width_ = 1920;
    int height_ = 1080;
    int insets_[4] = {0, 0, 0, 0};  // left, top, right, bottom
    float scale_ = 1.0f;
    Vec2 offset_;
    int bannerEdge_ = 0;
    float bannerHeight_ = 0.0f;
    bool shifted_ = false;
    std::vector<ScreenAnchor*> anchors_;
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
