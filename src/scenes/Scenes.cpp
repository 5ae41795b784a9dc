/*
 * Ties each scene name to the function that builds it, so a scene can later be loaded by name
 * alone. The names are plain strings repeated at the LoadScene calls, such as "2-MainMenu" and
 * "5-PatientDetail" in the patient selection, so a rename must reach those too.
 */
#include "scenes/Scenes.h"

#include "scenes/CharacterSelectionScene.h"
#include "scenes/EndScene.h"
#include "scenes/MainGameScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/PatientDetailScene.h"
#include "scenes/StartupScenes.h"

namespace scenes {

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene("0-Logo", BuildLogo);
    engine.RegisterScene("0-EmptyScene", BuildEmptyScene);
    engine.RegisterScene("1-PreLoading", BuildPreLoading);
    engine.RegisterScene("2-MainMenu", BuildMainMenu);
    engine.RegisterScene("3-Loading", BuildLoading);
    engine.RegisterScene("4-CharacterSelection", BuildCharacterSelection);
    engine.RegisterScene("5-PatientDetail", BuildPatientDetail);
    engine.RegisterScene("6-MainGame", BuildMainGame);
    engine.RegisterScene("7-EndScene", BuildEndScene);
}

// Must equal one of the names registered above.
const char* FirstScene() { return "0-Logo"; }

}  // namespace scenes
