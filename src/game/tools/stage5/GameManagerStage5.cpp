// The stage-5 operation of GameManager: the microscope stick is switched on 1 s after the stage opens.
#include "game/GameManager.h"
#include "game/SceneCamera.h"
#include "game/tools/stage5/JoyStick.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

engine::Routine GameManager::TurningOnJoyStickScript() {
    co_await engine::WaitForSeconds(1.0);
    JoyStick* stick = cam ? cam->node()->GetComponent<JoyStick>() : nullptr;
    if (!stick) engine::Fatal("scene asset broken: the scene camera carries no microscope stick");
    stick->SetEnabled(true);
}
