/*
 * Runs the consent flow in up to two asynchronous steps: GatherConsent updates the consent
 * information, and OnUpdated then either completes or has the SDK load and show its form. The
 * caller's completion is passed along both steps, and a weak reference to lifetime_ guards each
 * answer.
 */
#include "services/GDPRScript.h"

#include <spdlog/spdlog.h>

#include <utility>

#include "platform/engine/Engine.h"

namespace {
constexpr const char* kNoConsentSdk = "no consent SDK: consent cannot be gathered";
}

consent::ConsentSdk* GDPRScript::sdk() const {
    return engine().services().Get<consent::ConsentSdk>();
}

bool GDPRScript::CanRequestAd() const {
    const auto* consentSdk = sdk();
    return consentSdk && consentSdk->CanRequestAds();
}

// Dropping the one strong reference makes every pending alive.lock() fail, so a late answer
// neither touches this object nor calls the completion.
void GDPRScript::OnDestroy() { lifetime_.reset(); }

void GDPRScript::GatherConsent(Completion onComplete) {
    auto* consentSdk = sdk();
    if (!consentSdk) {
        onComplete(kNoConsentSdk);
        return;
    }
    consent::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = tagForUnderAgeOfConsent;
    parameters.debugSettings = consent::ConsentDebugSettings{debugGeography, {}};
    // A child's request names no device, not even the developers' test device.
    if (!tagForUnderAgeOfConsent)
        parameters.debugSettings->testDeviceHashedIds.push_back(testDeviceHashedId);

    spdlog::info("{}CanRequestAd-0", CanRequestAd());
    consentSdk->Update(
        parameters, [this, alive = std::weak_ptr<char>(lifetime_),
                     onComplete = std::move(onComplete)](std::optional<consent::FormError> error) {
            // The check has to come before OnUpdated, which uses this object's members.
            if (alive.lock()) OnUpdated(error, onComplete);
        });
}

void GDPRScript::OnUpdated(const std::optional<consent::FormError>& error,
                           const Completion& onComplete) {
    if (error) {
        onComplete(error->message);
        return;
    }
    // When the update alone already allows ads, the flow ends here without a form.
    if (CanRequestAd()) {
        spdlog::info("Can-Request-Ad-FROM GDPR");
        onComplete(std::nullopt);
        return;
    }
    auto* consentSdk = sdk();
    if (!consentSdk) {
        onComplete(kNoConsentSdk);
        return;
    }
    consentSdk->LoadAndShowConsentFormIfRequired(
        [alive = std::weak_ptr<char>(lifetime_),
         onComplete](std::optional<consent::FormError> formError) {
            if (!alive.lock()) return;
            if (formError) {
                onComplete(formError->message);
                return;
            }
            spdlog::info("Can-Request-Ad-FROM GDPR-Completeed");
            // No error means the flow ended, not that ads are allowed; CanRequestAd still has to
            // be asked.
            onComplete(std::nullopt);
        });
}
