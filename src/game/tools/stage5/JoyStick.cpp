/*
 * Moves the microscope's glass in two stages: Update reads the finger and chooses a mode, and
 * FixedUpdate carries it out. gliding_ with goal_ sends the glass to a spot, while touchStart with
 * pointA and pointB works as a stick. Both modes end in MoveMagnifierGlass, except for the last
 * glide step, which places the glass directly.
 */
#include "game/tools/stage5/JoyStick.h"

#include "game/GameManager.h"
#include "game/SceneCamera.h"
#include "game/TreatmentNodes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"

void JoyStick::Start() {
    engine::RequireObjects(*this, gameManager);
    engine::RequireComponent<SceneCamera>(*node());
    if (!gameManager->scene5ToolIdle || !magnifierGlass) {
        engine::Fatal("scene asset broken: the microscope stick has no glass or no stage-5 tools");
    }
}

void JoyStick::Update() {
    if (ToolOnOffer()) {
        touchStart = false;
        gliding_ = false;
        still_ = false;
        return;
    }
    const engine::Input& input = engine().input();
    const engine::Vec2 screen = input.mousePosition();
    const double now = engine().time().gameTime;
    if (input.GetMouseButtonDown(0)) {
        pointA = TouchInWorld();
        // A press on a control (a button, a tool) names no spot for the glass.
        still_ = engine().PointerTargetAt(screen) == nullptr;
        pressedAt_ = now;
        pressScreen_ = screen;
        gliding_ = false;
    }
    // Once cleared, still_ stays false until the next press, so a finger that wanders off and
    // comes back does not count as a tap.
    if (still_ && (screen - pressScreen_).Length() >= engine().dragThreshold()) still_ = false;
    const bool down = input.GetMouseButton(0);
    // A rested or tapped finger names the spot the glass goes to; a moved one is the stick.
    if (still_ && ((down && now - pressedAt_ >= kRestAfter) || !down)) {
        // Taken in the glass's own units, unlike pointA and pointB. A resting finger renews it
        // each frame; a tap sets it once, on release.
        goal_ = engine().screen().ScreenToWorld(screen);
        gliding_ = true;
    }
    if (!down) still_ = false;
    if (down && !gliding_) {
        touchStart = true;
        pointB = TouchInWorld();
        return;
    }
    touchStart = false;
}

void JoyStick::GlideToGoal() {
    const float unit = engine::RequireComponent<SceneCamera>(*node()).UnitSize();
    const float step = speed * static_cast<float>(engine::Time::kFixedDeltaTime) * unit;
    const engine::Vec3 p = magnifierGlass->position();
    const engine::Vec2 d = goal_ - p.xy();
    const float left = d.Length();
    // The last step lands exactly on the goal instead of overshooting: with 12 units left and a
    // step of 5, the glass moves 5, 5 and then 2. It also ensures that left is above zero in the
    // division below.
    if (left <= step || step <= 0.0f) {
        magnifierGlass->SetPosition({goal_.x, goal_.y, p.z});
        gliding_ = false;
        return;
    }
    MoveMagnifierGlass(d / left);
}

void JoyStick::FixedUpdate() {
    if (gliding_) {
        GlideToGoal();
        return;
    }
    if (!touchStart) return;
    engine::Vec2 d = pointB - pointA;
    // Limits the deflection to length 1 and keeps its direction: (3, 4) becomes (0.6, 0.8), while
    // (0.3, 0.4) stays as it is and gives half speed.
    if (d.x * d.x + d.y * d.y > 1.0f) d = d / d.Length();
    MoveMagnifierGlass(d * -1.0f);
}

void JoyStick::MoveMagnifierGlass(engine::Vec2 direction) {
    const float step = static_cast<float>(engine::Time::kFixedDeltaTime);
    // Nodes carry no rotation, so the glass's own axes are the world's. The step is in the
    // camera's world units; the glass is placed in canvas units.
    const float unit = engine::RequireComponent<SceneCamera>(*node()).UnitSize();
    const engine::Vec3 p = magnifierGlass->position();
    magnifierGlass->SetPosition(
        {p.x + direction.x * speed * step * unit, p.y + direction.y * speed * step * unit, p.z});
}

bool JoyStick::ToolOnOffer() const {
    for (const engine::ChildLink& tool : treatment::stage5::toolIdle::tools) {
        // A tool under a hidden parent does not count as on offer, even if its own switch is on.
        if (engine::Child(gameManager->scene5ToolIdle, tool)->activeInHierarchy()) return true;
    }
    return false;
}

engine::Vec2 JoyStick::TouchInWorld() const {
    const engine::Vec2 canvas = engine().input().pointerWorld();
    return engine::RequireComponent<SceneCamera>(*node())
        .CanvasToWorldPoint(canvas, node()->position().z)
        .xy();
}
