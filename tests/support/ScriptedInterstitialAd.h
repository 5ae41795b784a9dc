/*
 * Test interstitial: Show only counts the call, and the test raises whatever event comes next.
 */
#pragma once

#include "platform/ads/InterstitialAd.h"
#include "support/ScriptedFullScreenAd.h"

namespace ads {

class ScriptedInterstitialAd final : public ScriptedFullScreenAd<InterstitialAd> {
  public:
    using ScriptedFullScreenAd::ScriptedFullScreenAd;
    void Show() override { RecordShow(); }
};

}  // namespace ads
