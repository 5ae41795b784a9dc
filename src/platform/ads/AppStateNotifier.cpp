#include "platform/ads/AppStateNotifier.h"

#include <algorithm>

namespace ads {

std::string_view ToString(AppState state) {
    return state == AppState::Foreground ? "Foreground" : "Background";
}

AppStateNotifier::ListenerId AppStateNotifier::AddListener(std::function<void(AppState)> listener) {
    const ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void AppStateNotifier::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void AppStateNotifier::Notify(AppState state) {
    // A listener may add or remove listeners; the ones present now are told.
    const auto snapshot = listeners_;
    for (const auto& entry : snapshot) {
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [&](const Entry& e) { return e.id == entry.id; });
        if (stillThere && entry.listener) entry.listener(state);
    }
}

}  // namespace ads
