#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/consent/ConsentSdk.h"
#include "platform/engine/Behaviour.h"

// The consent behaviour of the ad controller: it asks the consent SDK where consent is needed and
// shows the form when one is required. It lives on a child of the controller's node.
class GDPRScript : public engine::Behaviour {
  public:
    // Receives the error's message, or none when the flow completed.
    using Completion = std::function<void(std::optional<std::string> error)>;

    // Build settings: where the test device pretends to be, and the hashed id of the developers'
    // test device (32 upper-case hexadecimal digits).
    consent::DebugGeography debugGeography = consent::DebugGeography::EEA;
    std::string testDeviceHashedId;
    // Family mode: the player is tagged under the age of consent, so no form is shown and only
    // ads chosen without their data are served; the request then names no test device.
    bool tagForUnderAgeOfConsent = false;

    // Updates the consent information, shows the form when one is required, then calls
    // `onComplete` on the main thread. Without a consent SDK it completes at once with an error.
    void GatherConsent(Completion onComplete);
    // Ads may be requested: the consent SDK allows it (false without one).
    bool CanRequestAd() const;

    void OnDestroy() override;

  private:
    consent::ConsentSdk* sdk() const;
    void OnUpdated(const std::optional<consent::FormError>& error, const Completion& onComplete);

    // The SDK may answer after this behaviour is gone; its completions then do nothing.
    std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};
