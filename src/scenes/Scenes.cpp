#include "scenes/Scenes.h"

#include <string>
#include <utility>

#include "scenes/CharacterSelectionScene.h"
#include "scenes/EndScene.h"
#include "scenes/MainGameScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/PatientDetailScene.h"
#include "scenes/StartupScenes.h"
#include "services/OptionalServices.h"

namespace scenes {

void RegisterScenes(engine::Engine& engine) {
    const std::pair<const char*, void (*)(engine::Node&)> scenes[] = {
        {"0-Logo", BuildLogo},
        {"0-EmptyScene", BuildEmptyScene},
        {"1-PreLoading", BuildPreLoading},
        {"2-MainMenu", BuildMainMenu},
        {"3-Loading", BuildLoading},
        {"4-CharacterSelection", BuildCharacterSelection},
        {"5-PatientDetail", BuildPatientDetail},
        {"6-MainGame", BuildMainGame},
        {"7-EndScene", BuildEndScene},
    };
    // Every scene the game loads is a screen_view, logged as its tree is built (after the old
    // scene is gone, before the new one wakes): the one place that sees every screen.
    for (const auto& [name, build] : scenes) {
        engine.RegisterScene(
            name, [&engine, name = std::string(name), build = build](engine::Node& root) {
                LogGameEvent(engine, "screen_view", "screen", name);
                build(root);
            });
    }
}

// Must equal one of the names registered above.
const char* FirstScene() { return "0-Logo"; }

}  // namespace scenes
