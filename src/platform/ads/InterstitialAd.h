/*
 * Adds a Show without arguments to the shared full-screen ad interface.
 */
#pragma once

#include "platform/ads/FullScreenAd.h"

namespace ads {

class InterstitialAd : public FullScreenAd {
  public:
    virtual void Show() = 0;
};

}  // namespace ads
