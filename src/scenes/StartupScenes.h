#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// The logo screen "0-Logo", the first scene of a run: the logo, and the persistent objects of the
// whole run (sound and music players, ad controller, global object, rate-us dialog and the
// frames-per-second display).
void BuildLogo(engine::Node& root);
// The tap-to-start screen "0-EmptyScene": the opening animation, the tap button that appears after
// 6 s and a small privacy button.
void BuildEmptyScene(engine::Node& root);
// The pre-loading screen "1-PreLoading", which leads to the main menu.
void BuildPreLoading(engine::Node& root);
// The loading screen "3-Loading", which follows the stored route to a patient screen.
void BuildLoading(engine::Node& root);

}  // namespace scenes
