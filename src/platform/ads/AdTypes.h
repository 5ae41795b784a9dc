#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/engine/Application.h"

namespace ads {

// Where a banner view sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Size of a banner view, in density-independent pixels.
struct AdSize {
    enum class Kind { Banner, MediumRectangle, AnchoredAdaptive };
    Kind kind = Kind::Banner;
    int width = 320;
    int height = 50;

    static AdSize Banner() { return {Kind::Banner, 320, 50}; }
    static AdSize MediumRectangle() { return {Kind::MediumRectangle, 300, 250}; }
    // A full-width strip whose height follows the width and the orientation; never shorter than
    // the standard banner, and kept low in landscape so it does not cover the play area.
    static AdSize AnchoredAdaptive(engine::Orientation orientation, int width);

    friend bool operator==(const AdSize&, const AdSize&) = default;
};

// Why a load or a show failed.
struct AdError {
    int code = 0;
    std::string message;
};

// Whether the ads of a request may be chosen with the player's data, as the consent answer says.
enum class Personalisation { NonPersonalised, Personalised };

// "personalised" or "non-personalised".
std::string_view ToString(Personalisation personalisation);

// What a load asks for: the consent mark, whether the ad is for a child audience, and targeting
// extras (the game sends none). A child-directed request is served only ads fit for children.
struct AdRequest {
    Personalisation personalisation = Personalisation::NonPersonalised;
    bool childDirected = false;
    std::map<std::string, std::string> extras;
};

class AdRequestBuilder {
  public:
    AdRequestBuilder& SetPersonalisation(Personalisation personalisation) {
        request_.personalisation = personalisation;
        return *this;
    }
    AdRequestBuilder& SetChildDirected(bool on) {
        request_.childDirected = on;
        return *this;
    }
    AdRequestBuilder& AddExtra(std::string key, std::string value) {
        request_.extras[std::move(key)] = std::move(value);
        return *this;
    }
    AdRequest Build() const { return request_; }

  private:
    AdRequest request_;
};

// Revenue reported by an ad's paid event.
struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
};

// What a rewarded ad grants when the user has watched it.
struct Reward {
    std::string type;
    double amount = 0.0;

    bool operator==(const Reward&) const = default;
};

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
    AdapterState state = AdapterState::NotReady;
    std::string description;
};

// Adapter name → its state after initialisation.
using InitializationStatus = std::map<std::string, AdapterStatus>;

}  // namespace ads
