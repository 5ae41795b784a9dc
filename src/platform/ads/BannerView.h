#pragma once

#include <functional>

#include "platform/ads/AdTypes.h"

namespace ads {

// Handlers the game registers on a banner view. The SDK calls them on the game's main thread,
// never from inside the call that caused them, and calls a copy: a handler may destroy the view,
// drop the last reference to it or replace the handlers.
struct BannerViewEvents {
    std::function<void()> onLoaded;
    std::function<void(const AdError&)> onLoadFailed;
    std::function<void(const AdValue&)> onPaid;
    std::function<void()> onImpressionRecorded;
    std::function<void()> onClicked;
    std::function<void()> onFullScreenContentOpened;
    std::function<void()> onFullScreenContentClosed;
};

// A banner or medium-rectangle view at a screen anchor. It starts hidden until it loads; a loaded
// view shows itself unless Hide was called.
class BannerView {
  public:
    virtual ~BannerView() = default;

    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Removes the view from the screen; no event is raised afterwards.
    virtual void Destroy() = 0;

    BannerViewEvents events;
};

}  // namespace ads
