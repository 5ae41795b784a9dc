#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace ads {

enum class AppState { Foreground, Background };

std::string_view ToString(AppState state);

// Tells listeners when the app goes to the background and comes back. Whoever watches the window
// (the front end, or a test) calls Notify on the main thread; listeners run there, in the order
// they were added.
class AppStateNotifier {
  public:
    using ListenerId = std::uint64_t;

    ListenerId AddListener(std::function<void(AppState)> listener);
    void RemoveListener(ListenerId id);
    void Notify(AppState state);
    std::size_t listenerCount() const { return listeners_.size(); }

  private:
    struct Entry {
        ListenerId id;
        std::function<void(AppState)> listener;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace ads
