#pragma once

#include "platform/engine/Lookup.h"
#include "services/AdsManager.h"

// The ad controller as the screens reach it: a build or a test without one goes on and skips the
// call.
inline engine::Optional<AdsManager> AdsIfPresent() { return AdsManager::instance; }
