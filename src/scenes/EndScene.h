#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// "7-EndScene": the praise after a treatment, the treated patient's end card, the next-patient
// button, the ad notice, the loading overlay and the corner settings panel, with its own copies
// of the persistent players and the ad controller.
void BuildEndScene(engine::Node& root);

}  // namespace scenes
