#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

// The scene's camera node. Its world space is scaled as that of an orthographic camera of size
// `orthographicSize` (half the view's height in world units): with the size 5 one world unit is a
// tenth of the screen height, 108 units of the 1920×1080 canvas. It shares the canvas's origin (the
// lower left corner). The scene's nodes are laid out in canvas units; what is measured in world
// units (the stage-5 stick and the speed of its glass) converts through this camera. Stage 5 puts
// its stick behaviour on this node.
class SceneCamera : public engine::Component {
  public:
    float orthographicSize = 5.0f;

    // Canvas units per world unit.
    float UnitSize() const;
    // The world point under a screen point; `depth` is the z coordinate of the returned point.
    engine::Vec3 ScreenToWorldPoint(engine::Vec2 screen, float depth = 0.0f) const;
    // The same for a point in design units of the canvas.
    engine::Vec3 CanvasToWorldPoint(engine::Vec2 canvas, float depth = 0.0f) const;
};
