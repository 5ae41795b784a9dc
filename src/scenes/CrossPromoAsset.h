#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// The persistent promotion button, hidden: `CrossPromo` on its own node, with child 0
// `CrossPromoGO` (a framed button beside the main menu's quit pop-up, its animator's "Animate"
// playing a gentle bob) and inside it child 0 `cpIcon`, the image that shows the downloaded
// picture. The logo scene creates it; a scene started on its own carries a copy.
engine::Node* AddCrossPromo(engine::Node& parent);

}  // namespace scenes
