#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Application.h"

namespace ads {

enum class AppState { Foreground, Background };

std::string_view ToString(AppState state);

// Tells listeners when the app goes to the background and comes back. Whoever watches the window
// (the front end, or a test) calls Notify on the main thread; listeners run there, in the order
// they were added.
class AppStateNotifier {
  public:
    using ListenerId = std::uint64_t;

    AppStateNotifier() = default;
    AppStateNotifier(const AppStateNotifier&) = delete;
    AppStateNotifier& operator=(const AppStateNotifier&) = delete;

    // Keeps one listener registered while it lives. It may outlive the notifier: removing a
    // listener from a notifier that is gone does nothing.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Reset(); }

        void Reset();
        bool active() const { return !notifierAlive_.expired(); }

      private:
        friend class AppStateNotifier;
        Subscription(AppStateNotifier* notifier, ListenerId id);
        AppStateNotifier* notifier_ = nullptr;
        std::weak_ptr<char> notifierAlive_;
        ListenerId id_ = 0;
    };

    ListenerId AddListener(std::function<void(AppState)> listener);
    void RemoveListener(ListenerId id);
    [[nodiscard]] Subscription Subscribe(std::function<void(AppState)> listener);
    void Notify(AppState state);
    std::size_t listenerCount() const { return listeners_.size(); }

  private:
    struct Entry {
        ListenerId id;
        std::function<void(AppState)> listener;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// Turns the window's focus into app-state changes for as long as it lives: losing focus is the
// background, gaining it back the foreground. The application and the notifier must outlive it.
class WindowFocusFeed {
  public:
    WindowFocusFeed(engine::Application& application, AppStateNotifier& notifier);
    ~WindowFocusFeed();
    WindowFocusFeed(const WindowFocusFeed&) = delete;
    WindowFocusFeed& operator=(const WindowFocusFeed&) = delete;

  private:
    engine::Application& application_;
    engine::Application::FocusListenerId listener_;
};

}  // namespace ads
