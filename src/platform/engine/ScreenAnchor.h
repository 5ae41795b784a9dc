#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Node;
class Screen;

// Keeps an interface element to a corner or an edge of the screen's safe area. The element is
// placed for the 16:9 screen, where the safe area is the reference canvas; on any other screen it
// moves with the corner or edge it is anchored to, by as much as that corner or edge moved, so it
// keeps its distance from it. side.x is -1 for the left edge, 1 for the right and 0 for neither
// (it keeps its place across); side.y is -1 for the bottom, 1 for the top. An element anchored to
// the edge a banner takes also keeps clear of the banner's strip. With `spanWidth` its width is
// the safe area's.
//
// Clips that move an anchored element are made for its 16:9 place: the clip player adds the
// anchor's shift to their positions. Anchor elements whose ancestors are not anchored.
class ScreenAnchor final : public Component {
  public:
    ScreenAnchor(Vec2 side, bool spanWidth);
    ~ScreenAnchor() override;
    ScreenAnchor(const ScreenAnchor&) = delete;
    ScreenAnchor& operator=(const ScreenAnchor&) = delete;

    // Anchors `node` (placed for the 16:9 screen, with its children, which move with it) and moves
    // it to its place on the current screen.
    static ScreenAnchor& Attach(Node& node, Vec2 side, bool spanWidth = false);

    Vec2 side() const { return side_; }
    // How far, in scene units, the element stands from its 16:9 place.
    Vec2 shift() const { return applied_; }

  private:
    friend class Screen;
    // Moves the node to its place on the screen as it is now.
    void Apply(const Screen& screen);

    Screen* screen_ = nullptr;
    Vec2 side_;
    bool spanWidth_ = false;
    Vec2 restSize_;         // the element's size on the 16:9 screen
    float restBottom_ = 0;  // its lower and upper edges there, in scene units
    float restTop_ = 0;
    Vec2 applied_;
};

}  // namespace engine
