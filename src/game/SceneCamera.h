#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

// The scene's camera node: converts screen points to world points through the engine's camera.
// Stage 5 puts its stick behaviour on this node.
class SceneCamera : public engine::Component {
public:
    // `depth` is the z coordinate of the returned point.
    engine::Vec3 ScreenToWorldPoint(engine::Vec2 screen, float depth = 0.0f) const;
};
