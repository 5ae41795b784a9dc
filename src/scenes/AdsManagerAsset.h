#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// The persistent ad controller that a scene carries a copy of, with its loading panel, no-ad
// panel and banner backdrop; the single-instance rule removes the copy when a controller
// survives from an earlier scene.
engine::Node* AddAdsManager(engine::Node& parent);

}  // namespace scenes
