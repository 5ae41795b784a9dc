/*
 * Lets a test finish, fail or click a banner, refusing events that its state rules out.
 */
#include "support/ScriptedBannerView.h"

#include <utility>

namespace ads {

ScriptedBannerView::ScriptedBannerView(std::string unitId, AdSize size, AdPosition position)
    : unitId_(std::move(unitId)), size_(size), position_(position) {}

void ScriptedBannerView::LoadAd(const AdRequest& request) {
    ++loadCount_;
    lastRequest_ = request;
    // A destroyed view still counts the request but never starts loading, so no completion can
    // follow.
    loading_ = !destroyed_;
}

// Handlers are copied before they run: they may destroy this view or replace its handlers.
bool ScriptedBannerView::CompleteLoad() {
    if (!loading_ || destroyed_) return false;
    // Cleared before the handler runs, so a LoadAd made inside it stays pending.
    loading_ = false;
    loaded_ = true;
    auto handler = events.onLoaded;
    if (handler) handler();
    return true;
}

bool ScriptedBannerView::FailLoad(const AdError& error) {
    if (!loading_ || destroyed_) return false;
    // loaded_ is left alone: a failed reload keeps an earlier banner visible.
    loading_ = false;
    auto handler = events.onLoadFailed;
    if (handler) handler(error);
    return true;
}

bool ScriptedBannerView::Click() {
    if (!visible()) return false;
    auto handler = events.onClicked;
    if (handler) handler();
    return true;
}

}  // namespace ads
