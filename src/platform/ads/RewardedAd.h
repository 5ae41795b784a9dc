#pragma once

#include <functional>

#include "platform/ads/FullScreenAd.h"

namespace ads {

class RewardedAd : public FullScreenAd {
  public:
    // `onUserEarnedReward` runs on the main thread when the user has watched enough to earn it.
    virtual void Show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
};

}  // namespace ads
