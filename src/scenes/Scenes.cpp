#include "scenes/Scenes.h"

#include "scenes/CharacterSelectionScene.h"
#include "scenes/EndScene.h"
#include "scenes/MainGameScene.h"
#include "scenes/PatientDetailScene.h"
#include "scenes/StandInScenes.h"

namespace scenes {

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene("6-MainGame", BuildMainGame);
    engine.RegisterScene("2-MainMenu", BuildMainMenuStandIn);
    engine.RegisterScene("7-EndScene", BuildEndScene);
    engine.RegisterScene("4-CharacterSelection", BuildCharacterSelection);
    engine.RegisterScene("5-PatientDetail", BuildPatientDetail);
}

const char* FirstScene() { return "6-MainGame"; }

}  // namespace scenes
