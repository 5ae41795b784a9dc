/*
 * Derives one scale and one offset from the screen's pixel size, safe insets and banner strip, and
 * converts between pixels and scene units with them. The setters normalise their input, return
 * early when nothing changed, and otherwise call Fit. Fit works out the scale and offset first and
 * then calls Relayout, because the anchors read the new safe area through those two values.
 */
#include "platform/engine/Screen.h"

#include <algorithm>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ScreenAnchor.h"

namespace engine {

void Screen::SetSize(int width, int height) {
    // A size of zero or less becomes 1, which keeps the scale above zero for the division in
    // ScreenToWorld.
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    Fit();
}

void Screen::SetSafeInsets(int left, int top, int right, int bottom) {
    const int now[4] = {std::max(0, left), std::max(0, top), std::max(0, right),
                        std::max(0, bottom)};
    if (std::equal(now, now + 4, insets_)) return;
    std::copy(now, now + 4, insets_);
    Fit();
}

void Screen::Fit() {
    float left = static_cast<float>(insets_[0]), top = static_cast<float>(insets_[1]);
    float right = static_cast<float>(insets_[2]), bottom = static_cast<float>(insets_[3]);
    // Insets are dropped per axis: a bad left and right pair leaves top and bottom in force. Safe
    // repeats this rule and must stay in step, or anchors would follow another area than the
    // canvas was fitted to.
    if (left + right >= width_ - 1) left = right = 0;
    if (top + bottom >= height_ - 1) top = bottom = 0;
    const float safeW = width_ - left - right, safeH = height_ - top - bottom;
    // A banner taller than the room the canvas keeps for one takes the rest from beside the canvas:
    // the canvas and that much more fit the safe area, the canvas on the side away from the banner.
    const float extra = bannerEdge_ != 0 ? std::max(0.0f, bannerHeight_ - kBannerRoom) : 0.0f;
    // At 2400×1080 without insets or banner the scale is min(1.25, 1) = 1 and offset x is 240. At
    // 1920×1080 with a bottom banner of 240, extra is 120, so the scale is 1080 / 1200 = 0.9.
    scale_ = std::min(safeW / kReferenceWidth, safeH / (kReferenceHeight + extra));
    offset_ = {left + (safeW - kReferenceWidth * scale_) * 0.5f,
               bottom + (safeH - (kReferenceHeight + extra) * scale_) * 0.5f};
    // Pixel y grows upward, so only a bottom banner lifts the canvas, by 108 pixels in that
    // example; for a top banner the extra room already lies above it.
    if (bannerEdge_ < 0) offset_.y += extra * scale_;
    Relayout();
}

void Screen::SetBannerStrip(int edge, float height) {
    // Both ways of saying "no banner" become edge 0 and height 0, so the comparison below sees
    // them as equal.
    if (edge == 0 || height <= 0) edge = 0, height = 0;
    if (edge == bannerEdge_ && height == bannerHeight_) return;
    bannerEdge_ = edge;
    bannerHeight_ = height;
    Fit();
}

void Screen::Relayout() {
    shifted_ = false;
    for (ScreenAnchor* anchor : anchors_) {
        anchor->Apply(*this);
        if (anchor->applied_.x != 0 || anchor->applied_.y != 0) shifted_ = true;
    }
}

Rect Screen::Visible() const {
    const Vec2 lo = ScreenToWorld({0, 0});
    const Vec2 hi = ScreenToWorld({static_cast<float>(width_), static_cast<float>(height_)});
    return {(lo + hi) * 0.5f, hi - lo};
}

// The banner's strip is not taken off here; anchors keep clear of it themselves.
Rect Screen::Safe() const {
    float left = static_cast<float>(insets_[0]), top = static_cast<float>(insets_[1]);
    float right = static_cast<float>(insets_[2]), bottom = static_cast<float>(insets_[3]);
    if (left + right >= width_ - 1) left = right = 0;
    if (top + bottom >= height_ - 1) top = bottom = 0;
    const Vec2 lo = ScreenToWorld({left, bottom});
    const Vec2 hi = ScreenToWorld({width_ - right, height_ - top});
    return {(lo + hi) * 0.5f, hi - lo};
}

// On a 2400×1080 screen a 1920×1080 background centred on the canvas comes back 2400 wide, while a
// panel 1900 wide starts at x = 10, does not cover, and comes back unchanged.
Rect Screen::Reach(const Rect& r) const {
    // A hair of slack, for sizes and places made by adding floats.
    constexpr float kSlack = 0.5f;
    const bool covers = r.center.x - r.size.x * 0.5f <= kSlack &&
                        r.center.x + r.size.x * 0.5f >= kReferenceWidth - kSlack &&
                        r.center.y - r.size.y * 0.5f <= kSlack &&
                        r.center.y + r.size.y * 0.5f >= kReferenceHeight - kSlack;
    if (!covers) return r;
    const Rect all = Visible();
    // The union of the two, so a picture larger than the screen keeps its size.
    const float x0 = std::min(r.center.x - r.size.x * 0.5f, all.center.x - all.size.x * 0.5f);
    const float x1 = std::max(r.center.x + r.size.x * 0.5f, all.center.x + all.size.x * 0.5f);
    const float y0 = std::min(r.center.y - r.size.y * 0.5f, all.center.y - all.size.y * 0.5f);
    const float y1 = std::max(r.center.y + r.size.y * 0.5f, all.center.y + all.size.y * 0.5f);
    return {{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}, {x1 - x0, y1 - y0}};
}

float Canvas::scaleFactor() const { return engine().screen().scaleFactor(); }

}  // namespace engine
