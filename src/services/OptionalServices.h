#pragma once

#include <string>

#include "platform/engine/Lookup.h"

class AdsManager;
class CrossPromo;
namespace analytics {
class Analytics;
}
namespace engine {
class Engine;
}

// The services the game may legitimately lack, the one way every screen and the treatment scene
// reach them: a build or a test without an ad controller, a promotion or analytics plays on and
// skips the call. Every other object that a scene uses is part of its asset and required
// (engine::RequireObject, engine::RequireComponent).
engine::Optional<AdsManager> AdsManagerIfPresent();
engine::Optional<CrossPromo> CrossPromoIfPresent();
// A placement without arguments on the ad controller, skipped without one:
// CallAdsIfPresent(&AdsManager::HideBanner).
void CallAdsIfPresent(void (AdsManager::*placement)());
// The same for the promotion: CallCrossPromoIfPresent(&CrossPromo::HideCrossPromotionIcon).
void CallCrossPromoIfPresent(void (CrossPromo::*operation)());
engine::Optional<analytics::Analytics> AnalyticsIfPresent(engine::Engine& engine);

// The one way a screen or the treatment marks a placement (an ad asked for or offered): its name
// as a log line at error level, the level the placements' lines keep so that they stand out in
// the device log; with `withEvent` also the analytics event of the same name, when there is
// analytics.
void LogPlacement(engine::Engine& engine, const char* placement, bool withEvent);

// A game event (a screen shown, a patient chosen, a stage begun) through the analytics service,
// with one text parameter or none; skipped without analytics.
void LogGameEvent(engine::Engine& engine, const char* name);
void LogGameEvent(engine::Engine& engine, const char* name, const char* parameterName,
                  const std::string& value);
