#include "game/SceneCamera.h"

#include "platform/engine/Engine.h"

engine::Vec3 SceneCamera::ScreenToWorldPoint(engine::Vec2 screen, float depth) const {
    engine::Vec3 p = engine().camera().ScreenToWorldPoint(screen);
    p.z = depth;
    return p;
}
