#include "scenes/Scenes.h"

#include "scenes/MainGameScene.h"

namespace scenes {

void RegisterScenes(engine::Engine& engine) { engine.RegisterScene("6-MainGame", BuildMainGame); }

const char* FirstScene() { return "6-MainGame"; }

}  // namespace scenes
