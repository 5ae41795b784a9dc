#pragma once

#include "platform/engine/Lookup.h"

class AdsManager;
namespace analytics {
class Analytics;
}
namespace engine {
class Engine;
}

// The two services that the treatment scene may legitimately lack: a build or a test without an
// ad controller or analytics plays on and skips the call. Every other object that the scene uses
// is part of its asset and required (engine::RequireObject, engine::RequireComponent).
engine::Optional<AdsManager> AdsManagerIfPresent();
// A placement without arguments on the ad controller, skipped without one:
// CallAdsIfPresent(&AdsManager::HideBanner).
void CallAdsIfPresent(void (AdsManager::*placement)());
engine::Optional<analytics::Analytics> AnalyticsIfPresent(engine::Engine& engine);

// The log line of a placement, at error level so that it stands out in the device log; with
// `withEvent` also the analytics event of the same name, when there is analytics.
void LogPlacement(engine::Engine& engine, const char* placement, bool withEvent);
