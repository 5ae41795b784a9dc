// The ad controller: the links that leave the app.
#include <spdlog/spdlog.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Node.h"
#include "platform/store/KeyValueStore.h"
#include "services/AdsManager.h"
#include "services/AdsManagerParts.h"

// ---------------------------------------------------------------------------------------------
// Links

void AdsManager::OpenLink(std::string_view operation, const std::string& url) const {
    TracePlacement(operation);
    engine().application().OpenURL(url);
}

// A store outside the eleven accounts has no page: the empty link opens nothing.
void AdsManager::PrivacyPolicy() {
    const auto store = static_cast<std::size_t>(selectStore);
    OpenLink("PrivacyPolicy", store < kStoreCount ? links.privacyPolicyLinks[store] : "");
}

void AdsManager::MoreGames() {
    const auto store = static_cast<std::size_t>(selectStore);
    OpenLink("MoreGames", store < kStoreCount ? links.developerPageLinks[store] : "");
}

// Only the Android build has a store page to rate the app on.
void AdsManager::RateUs() {
    TracePlacement("RateUs");
    if (platform != BuildPlatform::Android) return;
    engine().application().OpenURL(links.storeDetailsPage + links.packageId);
}
