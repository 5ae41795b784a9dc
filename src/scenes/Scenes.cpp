#include "scenes/Scenes.h"

namespace scenes {

void RegisterScenes(engine::Engine& /*engine*/) {}

const char* FirstScene() { return "6-MainGame"; }

}  // namespace scenes
