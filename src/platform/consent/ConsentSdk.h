#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace consent {

// Where the consent information update pretends the device is, on test devices.
enum class DebugGeography { Disabled, EEA, NotEEA };

struct ConsentDebugSettings {
    DebugGeography debugGeography = DebugGeography::Disabled;
    // Hashed ids of the developers' test devices: 32 upper-case hexadecimal digits each.
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<ConsentDebugSettings> debugSettings;
};

enum class ConsentStatus {
    Unknown,      // no update has answered yet, and no answer is kept
    Required,     // the form must be answered before ads may be requested
    NotRequired,  // no answer is needed here
    Obtained,     // the player answered (either way)
};

// "Unknown", "Required", "NotRequired" or "Obtained".
const char* ToString(ConsentStatus status);
// "disabled", "eea" or "notEea", as the settings spell them; none for any other text.
const char* ToString(DebugGeography geography);
std::optional<DebugGeography> DebugGeographyFromText(std::string_view text);

struct FormError {
    int code = 0;
    std::string message;
};

// Receives the error, or none when the step succeeded.
using ConsentCompletion = std::function<void(std::optional<FormError> error)>;

// The user-consent SDK as the game sees it.
//
// Threading contract: every completion runs on the game's main thread, never from inside the call
// that asked for it, so a caller may set its own state after the call.
class ConsentSdk {
  public:
    virtual ~ConsentSdk() = default;

    // Asks where consent is needed; afterwards the status and the form's availability are known.
    virtual void Update(const ConsentRequestParameters& parameters, ConsentCompletion done) = 0;

    // Ads may be requested: the answer is given (or kept from an earlier run), or none is needed.
    virtual bool CanRequestAds() const = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual bool IsConsentFormAvailable() const = 0;
    bool IsConsentFormRequired() const { return consentStatus() == ConsentStatus::Required; }

    // Shows the form when the last update found it required; completes when it is answered, at
    // once (on a later frame) when no form is required, or with the error that kept it away.
    virtual void LoadAndShowConsentFormIfRequired(ConsentCompletion done) = 0;

    // Ads may be chosen with the player's data: the player consented, or no consent is needed
    // and the player is not tagged under age. Passed on every ad request.
    virtual bool IsPersonalised() const = 0;

    // Forgets the answer (the kept one too); the next update asks again.
    virtual void Reset() = 0;
};

}  // namespace consent
