// The stage-5 operation of GameManager: the microscope stick is switched on 1 s after the stage
// opens.
#include "game/GameManager.h"
#include "game/SceneCamera.h"
#include "game/tools/stage5/JoyStick.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Lookup.h"

engine::Routine GameManager::TurningOnJoyStickScript() {
    co_await engine::WaitForSeconds(1.0);
    engine::RequireComponent<JoyStick>(*cam->node()).SetEnabled(true);
}
