/*
 * Registers a scripted ad SDK and a stored consent answer as engine services for as long as the
 * object lives.
 */
#include "support/ConsentedAds.h"

#include <fstream>

namespace testing_support {

ConsentedAds::ConsentedAds(World& world) : world_(world) {
    // The temporary stream closes here, so the answer is complete on disk before LocalConsent is
    // given the folder.
    std::ofstream(world.dataDir() / consent::LocalConsent::kFile) << R"({"answer": "consent"})";
    consent_ = std::make_unique<consent::LocalConsent>(world.engine(), world.dataDir());
    world.engine().services().Set<ads::AdSdk>(&sdk);
    world.engine().services().Set<consent::ConsentSdk>(consent_.get());
}

ConsentedAds::~ConsentedAds() {
    // The services hold raw pointers to members, so they are cleared before those members are
    // destroyed.
    world_.engine().services().Set<consent::ConsentSdk>(nullptr);
    world_.engine().services().Set<ads::AdSdk>(nullptr);
}

bool ConsentedAds::AnswerStart() {
    return sdk.CompleteInitialization(ads::ScriptedAdSdk::OneAdapter(ads::AdapterState::Ready));
}

std::shared_ptr<ads::ScriptedInterstitialAd> ConsentedAds::FillFirstInterstitial() {
    if (!AnswerStart()) return nullptr;
    if (!world_.RunUntil([this] { return sdk.pendingInterstitialLoads() > 0; }, 1.0)) {
        return nullptr;
    }
    return sdk.CompleteInterstitialLoad();
}

}  // namespace testing_support
