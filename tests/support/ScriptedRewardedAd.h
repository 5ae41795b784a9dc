/*
 * Test rewarded ad that keeps the game's reward callback from Show until the test calls
 * EarnReward, which needs a shown, undestroyed ad.
 */
#pragma once

#include <functional>

#include "platform/ads/RewardedAd.h"
#include "support/ScriptedFullScreenAd.h"

namespace ads {

class ScriptedRewardedAd final : public ScriptedFullScreenAd<RewardedAd> {
  public:
    using ScriptedFullScreenAd::ScriptedFullScreenAd;

    void Show(std::function<void(const Reward&)> onUserEarnedReward) override {
        RecordShow();
        onReward_ = std::move(onUserEarnedReward);
    }
    // The user has watched long enough.
    bool EarnReward(const Reward& reward) {
        if (!shownAndAlive()) return false;
        // Copied first, as the callback may call Show again and replace onReward_.
        auto callback = onReward_;
        if (callback) callback(reward);
        return true;
    }

  private:
    std::function<void(const Reward&)> onReward_;
};

}  // namespace ads
