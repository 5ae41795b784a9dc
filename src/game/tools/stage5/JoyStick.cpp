#include "game/tools/stage5/JoyStick.h"

#include "game/GameManager.h"
#include "game/SceneCamera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {
constexpr int kStageTools = 3;  // scene5ToolIdle children: laser, green liquid, blue dropper
}

void JoyStick::Start() {
    gameManager = engine().FindObjectOfType<GameManager>();
    if (!gameManager || !gameManager->scene5ToolIdle || !magnifierGlass) {
        engine::Fatal("scene asset broken: the microscope stick has no glass or no stage-5 tools");
    }
}

void JoyStick::Update() {
    if (ToolOnOffer()) {
        touchStart = false;
        return;
    }
    const engine::Input& input = engine().input();
    if (input.GetMouseButtonDown(0)) pointA = TouchInWorld();
    if (input.GetMouseButton(0)) {
        touchStart = true;
        pointB = TouchInWorld();
        return;
    }
    touchStart = false;
}

void JoyStick::FixedUpdate() {
    if (!touchStart) return;
    engine::Vec2 d = pointB - pointA;
    if (d.x * d.x + d.y * d.y > 1.0f) d = d / d.Length();
    MoveMagnifierGlass(d * -1.0f);
}

void JoyStick::MoveMagnifierGlass(engine::Vec2 direction) {
    const float step = static_cast<float>(engine::Time::kFixedDeltaTime);
    // Nodes carry no rotation, so the glass's own axes are the world's: the step is in world units.
    const engine::Vec3 p = magnifierGlass->position();
    magnifierGlass->SetPosition({p.x + direction.x * speed * step, p.y + direction.y * speed * step, p.z});
}

bool JoyStick::ToolOnOffer() const {
    engine::Node* tools = gameManager->scene5ToolIdle;
    for (int i = 0; i < kStageTools; ++i) {
        if (tools->GetChild(i)->activeInHierarchy()) return true;
    }
    return false;
}

engine::Vec2 JoyStick::TouchInWorld() const {
    const engine::Vec2 screen = engine().input().mousePosition();
    if (const auto* camera = node()->GetComponent<SceneCamera>()) {
        return camera->ScreenToWorldPoint(screen, node()->position().z).xy();
    }
    return engine().camera().ScreenToWorldPoint(screen).xy();
}
