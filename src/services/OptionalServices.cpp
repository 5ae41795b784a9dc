/*
 * Reaches the ad controller, the promotion and analytics through optional handles, so callers need
 * no null checks of their own. The first two come from static members of their classes, analytics
 * from the engine's service registry. Each handle is looked up anew at every call, and none is
 * kept here.
 */
#include "services/OptionalServices.h"

#include <spdlog/spdlog.h>

#include "platform/analytics/Analytics.h"
#include "platform/engine/Engine.h"
#include "services/AdsManager.h"
#include "services/CrossPromo.h"

engine::Optional<AdsManager> AdsManagerIfPresent() { return AdsManager::instance; }

engine::Optional<CrossPromo> CrossPromoIfPresent() { return CrossPromo::i; }

void CallAdsIfPresent(void (AdsManager::*placement)()) {
    // The member pointer is bound to the controller only inside the callback, so without one it is
    // never invoked.
    AdsManagerIfPresent().IfPresent([placement](AdsManager& ads) { (ads.*placement)(); });
}

void CallCrossPromoIfPresent(void (CrossPromo::*operation)()) {
    CrossPromoIfPresent().IfPresent([operation](CrossPromo& promo) { (promo.*operation)(); });
}

engine::Optional<analytics::Analytics> AnalyticsIfPresent(engine::Engine& engine) {
    return engine.services().Get<analytics::Analytics>();
}

void LogPlacement(engine::Engine& engine, const char* placement, bool withEvent) {
    if (withEvent) {
        if (analytics::Analytics* service = AnalyticsIfPresent(engine).get()) {
            service->LogEvent(placement);
        } else {
            spdlog::warn("no analytics service: event '{}' not sent", placement);
        }
    }
    // Written whatever `withEvent` says; a wanted event without analytics therefore leaves two
    // lines, the warning and this one.
    spdlog::error("{}", placement);
}

void LogGameEvent(engine::Engine& engine, const char* name) {
    if (analytics::Analytics* service = AnalyticsIfPresent(engine).get()) service->LogEvent(name);
}

void LogGameEvent(engine::Engine& engine, const char* name, const char* parameterName,
                  const std::string& value) {
    if (analytics::Analytics* service = AnalyticsIfPresent(engine).get()) {
        service->LogEvent(name, parameterName, value);
    }
}
