#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// Simple stand-ins for the main menu and the end screen until those screens are built: the home
// button and the last pop-up's OK lead somewhere a player can go on from.
void BuildMainMenuStandIn(engine::Node& root);
void BuildEndSceneStandIn(engine::Node& root);

}  // namespace scenes
