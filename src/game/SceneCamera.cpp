/*
 * Converts in two steps: the engine's camera takes a screen point to the canvas, and a division by
 * UnitSize takes that to the world.
 */
#include "game/SceneCamera.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"

float SceneCamera::UnitSize() const {
    // Keeps a zero size out of the division below.
    if (orthographicSize <= 0.0f)
        engine::Fatal("scene asset broken: the scene camera's size is not positive");
    return engine::Screen::kReferenceHeight / (2.0f * orthographicSize);
}

engine::Vec3 SceneCamera::ScreenToWorldPoint(engine::Vec2 screen, float depth) const {
    return CanvasToWorldPoint(engine().camera().ScreenToWorldPoint(screen).xy(), depth);
}

engine::Vec3 SceneCamera::CanvasToWorldPoint(engine::Vec2 canvas, float depth) const {
    const engine::Vec2 world = canvas / UnitSize();
    return {world.x, world.y, depth};
}
