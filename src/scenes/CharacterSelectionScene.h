#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// "4-CharacterSelection": the carousel of the seven patients, its arrows, the loading overlay and
// the corner settings panel, with its own copies of the persistent players and the ad controller.
void BuildCharacterSelection(engine::Node& root);

}  // namespace scenes
