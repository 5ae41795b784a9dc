#pragma once

#include "platform/engine/Engine.h"

namespace scenes {

// Registers every scene of the build with the engine, by name.
void RegisterScenes(engine::Engine& engine);

// The first scene a player sees.
const char* FirstScene();

}  // namespace scenes
