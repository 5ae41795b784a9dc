/*
 * Moves anchored nodes by the difference between the shift the safe area asks for now and the one
 * already applied. Attach records the resting size and edges, joins the screen's list and applies
 * once; after that the screen calls Apply on each relayout. The node must stand at its 16:9 place
 * when Attach runs, since its resting edges are read only there.
 */
#include "platform/engine/ScreenAnchor.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Screen.h"

namespace engine {

namespace {

// The room kept between an element and the banner's strip.
constexpr float kBannerGap = 8.0f;

}  // namespace

ScreenAnchor::ScreenAnchor(Vec2 side, bool spanWidth) : side_(side), spanWidth_(spanWidth) {}

ScreenAnchor::~ScreenAnchor() {
    // The screen's list holds plain pointers, so the anchor has to leave it before it goes; one
    // that was never attached has no list to leave.
    if (screen_) std::erase(screen_->anchors_, this);
}

ScreenAnchor& ScreenAnchor::Attach(Node& node, Vec2 side, bool spanWidth) {
    auto* anchor = node.AddComponent<ScreenAnchor>(side, spanWidth);
    const Rect rest = node.WorldRect();
    anchor->restSize_ = node.size();
    anchor->restBottom_ = rest.center.y - rest.size.y * 0.5f;
    anchor->restTop_ = rest.center.y + rest.size.y * 0.5f;
    anchor->screen_ = &node.engine().screen();
    anchor->screen_->anchors_.push_back(anchor);
    anchor->Apply(*anchor->screen_);
    return *anchor;
}

void ScreenAnchor::Apply(const Screen& screen) {
    const Rect safe = screen.Safe();
    const float left = safe.center.x - safe.size.x * 0.5f;
    const float right = safe.center.x + safe.size.x * 0.5f;
    const float bottom = safe.center.y - safe.size.y * 0.5f;
    const float top = safe.center.y + safe.size.y * 0.5f;
    // At 2400×1080 the safe area runs from x = -240 to 2160, so a left anchor shifts by -240 and a
    // right one by 2160 - 1920 = 240.
    Vec2 shift;
    if (side_.x < 0) shift.x = left;
    if (side_.x > 0) shift.x = right - Screen::kReferenceWidth;
    if (side_.y < 0) shift.y = bottom;
    if (side_.y > 0) shift.y = top - Screen::kReferenceHeight;
    // A spanning element is centred on the safe area, whatever side_.x asked for.
    if (spanWidth_) shift.x = safe.center.x - Screen::kReferenceWidth * 0.5f;
    // A control on the banner's edge keeps clear of its strip, measured from that edge of the
    // safe area (on a 16:9 screen the layout already leaves the room).
    Node* n = node();
    // A bottom banner of 120 makes a strip of 128: a control resting at 40 rises by 88 more, one
    // resting at 150 by nothing.
    const float strip = screen.bannerHeight() + kBannerGap;
    if (screen.bannerHeight() > 0 && n->IsRaycastTarget()) {
        if (side_.y < 0 && screen.bannerEdge() < 0) shift.y += std::max(0.0f, strip - restBottom_);
        if (side_.y > 0 && screen.bannerEdge() > 0)
            shift.y -= std::max(0.0f, strip - (Screen::kReferenceHeight - restTop_));
    }

    const Vec3 parentScale = n->parent() ? n->parent()->lossyScale() : Vec3{1, 1, 1};
    // Adding only the difference keeps movement made by others. It is in scene units, so 20 under
    // a parent scaled by 2 becomes 10 locally.
    const Vec2 change = shift - applied_;
    if (change.x != 0 || change.y != 0) {
        Vec3 local = n->localPosition();
        local.x += parentScale.x != 0 ? change.x / parentScale.x : 0;
        local.y += parentScale.y != 0 ? change.y / parentScale.y : 0;
        n->SetLocalPosition(local);
        applied_ = shift;
    }
    if (spanWidth_) {
        // The width grows with the safe area but never falls below the resting width.
        const float width = std::max(restSize_.x, safe.size.x);
        if (n->size().x != width) n->SetSize({width, restSize_.y});
    }
}

}  // namespace engine
