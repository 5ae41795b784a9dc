/*
 * Test app-open ad: Show only counts the call, after which its events can be raised.
 */
#pragma once

#include "platform/ads/AppOpenAd.h"
#include "support/ScriptedFullScreenAd.h"

namespace ads {

class ScriptedAppOpenAd final : public ScriptedFullScreenAd<AppOpenAd> {
  public:
    using ScriptedFullScreenAd::ScriptedFullScreenAd;
    void Show() override { RecordShow(); }
};

}  // namespace ads
