/*
 * Keeps a list of listeners and tells them when the app changes between foreground and background.
 * Subscribe wraps AddListener in a movable Subscription that removes the listener on reset or
 * destruction, and WindowFocusFeed drives Notify from the window's focus. A weak pointer to the
 * notifier's alive_ token shows a Subscription whether the notifier still exists before it is
 * touched.
 */
#include "platform/ads/AppStateNotifier.h"

#include <algorithm>
#include <utility>

namespace ads {

std::string_view ToString(AppState state) {
    return state == AppState::Foreground ? "Foreground" : "Background";
}

AppStateNotifier::Subscription::Subscription(AppStateNotifier* notifier, ListenerId id)
    : notifier_(notifier), notifierAlive_(notifier->alive_), id_(id) {}

// The source is left empty, so its destructor removes nothing and the listener belongs to one
// Subscription.
AppStateNotifier::Subscription::Subscription(Subscription&& other) noexcept
    : notifier_(std::exchange(other.notifier_, nullptr)),
      notifierAlive_(std::exchange(other.notifierAlive_, {})),
      id_(std::exchange(other.id_, 0)) {}

AppStateNotifier::Subscription& AppStateNotifier::Subscription::operator=(
    Subscription&& other) noexcept {
    if (this != &other) {
        // The listener held so far is removed before the new one is taken over. Without the
        // self-assignment test this would drop the very listener being kept.
        Reset();
        notifier_ = std::exchange(other.notifier_, nullptr);
        notifierAlive_ = std::exchange(other.notifierAlive_, {});
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void AppStateNotifier::Subscription::Reset() {
    // The raw pointer is used only if the token can still be locked. After the lines below a
    // second Reset finds no token and does nothing.
    if (notifierAlive_.lock()) notifier_->RemoveListener(id_);
    notifier_ = nullptr;
    notifierAlive_.reset();
    id_ = 0;
}

AppStateNotifier::ListenerId AppStateNotifier::AddListener(std::function<void(AppState)> listener) {
    // Ids count up from 1 and are not handed out again, which leaves 0 to mean no listener.
    const ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void AppStateNotifier::RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

AppStateNotifier::Subscription AppStateNotifier::Subscribe(std::function<void(AppState)> listener) {
    return Subscription(this, AddListener(std::move(listener)));
}

void AppStateNotifier::Notify(AppState state) {
    // A listener may add or remove listeners; the ones present now are told.
    const auto snapshot = listeners_;
    for (const auto& entry : snapshot) {
        // Checking the live list skips a listener that an earlier one removed during this round.
        // One added during the round is not in the snapshot and first hears the next change.
        const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                            [&](const Entry& e) { return e.id == entry.id; });
        if (stillThere && entry.listener) entry.listener(state);
    }
}

WindowFocusFeed::WindowFocusFeed(engine::Application& application, AppStateNotifier& notifier)
    : application_(application), listener_(application.AddFocusListener([&notifier](bool on) {
          notifier.Notify(on ? AppState::Foreground : AppState::Background);
      })) {}

WindowFocusFeed::~WindowFocusFeed() { application_.RemoveFocusListener(listener_); }

}  // namespace ads
