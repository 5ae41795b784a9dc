#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// The main menu "2-MainMenu": the title, the play button, the rate-us, privacy and more-games
// buttons, the corner settings panel and the three pop-ups (quit, privacy, more games).
void BuildMainMenu(engine::Node& root);

}  // namespace scenes
