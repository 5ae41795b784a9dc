#pragma once

// The definitions the files of the ad controller share (AdsManager*.cpp); no other file includes
// this one.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/AdsManager.h"

template <typename F>
auto AdsManager::WhileAlive(F f) {
    return [alive = std::weak_ptr<char>(lifetime_), f = std::move(f)](auto&&... args) {
        if (alive.lock()) f(std::forward<decltype(args)>(args)...);
    };
}

template <typename Ad>
bool AdsManager::KeepLoaded(std::shared_ptr<Ad>& slot, std::shared_ptr<Ad> ad,
                            const std::optional<ads::AdError>& error, std::string_view debugName,
                            std::string_view failureBreadcrumb, std::string_view format) {
    if (error || !ad) {
        Debug(std::string(debugName) +
              " Failed To Load: " + (error ? error->message : std::string("no ad")));
        Breadcrumb(failureBreadcrumb);
        return false;
    }
    // A kept ad that was never shown gives way to the new one.
    if (slot && slot->CanShowAd()) slot->Destroy();
    slot = std::move(ad);
    CountAd("ad_fill", format);
    return true;
}

namespace ads_manager {

// Destroys and forgets the ad or view in `slot`, if any; with `only`, only when it is that one.
template <typename T>
void DestroyAndForget(std::shared_ptr<T>& slot, const T* only = nullptr) {
    if (!slot || (only && slot.get() != only)) return;
    slot->Destroy();
    slot.reset();
}

}  // namespace ads_manager
