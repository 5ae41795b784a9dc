#pragma once

#include <functional>

#include "platform/ads/AdTypes.h"

namespace ads {

// Handlers the game registers on a full-screen ad. The SDK calls them on the game's main thread,
// never from inside the call that caused them, and calls a copy: a handler may destroy the ad,
// drop the last reference to it or replace the handlers.
struct FullScreenContentEvents {
    std::function<void(const AdValue&)> onPaid;
    std::function<void()> onImpressionRecorded;
    std::function<void()> onClicked;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(const AdError&)> onFailedToShow;
};

// What interstitial, rewarded and app-open ads have in common. An ad is shown at most once.
class FullScreenAd {
  public:
    virtual ~FullScreenAd() = default;

    // False once the ad has been shown, has expired or was destroyed.
    virtual bool CanShowAd() const = 0;
    // Frees the ad; no event is raised afterwards.
    virtual void Destroy() = 0;

    FullScreenContentEvents events;
};

}  // namespace ads
