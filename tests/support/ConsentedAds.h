#pragma once

#include <memory>

#include "platform/consent/LocalConsent.h"
#include "support/ScriptedAdSdk.h"
#include "support/World.h"

namespace testing_support {

// The ads of a later start of the game: the answer the player gave the consent form in an earlier
// run is kept in the world's data folder, so the ad controller of the next scene initialises the
// ads in its start step, through the scripted ad SDK at the seam. Made before the scene that holds
// the controller is loaded; it must go before the world.
class ConsentedAds {
  public:
    explicit ConsentedAds(World& world);
    ~ConsentedAds();
    ConsentedAds(const ConsentedAds&) = delete;
    ConsentedAds& operator=(const ConsentedAds&) = delete;

    // Answers the SDK's start with a ready adapter; false if the controller never asked for it.
    // Called once the controller has started.
    bool AnswerStart();
    // AnswerStart(), then fills the first interstitial the controller asks for (0.2 s later);
    // nullptr if it never asked.
    std::shared_ptr<ads::ScriptedInterstitialAd> FillFirstInterstitial();

    ads::ScriptedAdSdk sdk;

  private:
    World& world_;
    std::unique_ptr<consent::LocalConsent> consent_;
};

}  // namespace testing_support
