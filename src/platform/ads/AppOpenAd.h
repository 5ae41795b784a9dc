/*
 * Adds a Show without arguments to the shared full-screen ad interface.
 */
#pragma once

#include "platform/ads/FullScreenAd.h"

namespace ads {

class AppOpenAd : public FullScreenAd {
  public:
    virtual void Show() = 0;
};

}  // namespace ads
