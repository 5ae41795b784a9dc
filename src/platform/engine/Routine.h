#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace engine {

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Child };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
};

// A timed routine: a C++20 coroutine returned by a behaviour's member function and handed to
// Behaviour::StartCoroutine. It awaits WaitForSeconds, WaitForSecondsRealtime, NextFrame,
// EndOfFrame, or another Routine (which then runs to its end as part of this one).
// Never write a capturing lambda as a routine: its captures die before the routine does.
class Routine {
  public:
    struct promise_type {
        WaitRequest wait;
        std::coroutine_handle<promise_type> child;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

    // co_await on a routine runs it as a sub-routine of the awaiting one.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child; }
        void await_suspend(Handle parent) noexcept {
            parent.promise().wait = {WaitKind::Child, 0.0};
            parent.promise().child = child;
        }
        void await_resume() const noexcept {}
    };
    ChildAwaiter operator co_await() && { return ChildAwaiter{Release()}; }

  private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

namespace detail {
template <WaitKind K>
struct TimedWait {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = {K, seconds}; }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Game-time wait: stands still while the time scale is 0.
struct WaitForSeconds : detail::TimedWait<WaitKind::GameTime> {
    explicit WaitForSeconds(double s) : TimedWait{s} {}
};
// Real-time wait: goes on whatever the time scale.
struct WaitForSecondsRealtime : detail::TimedWait<WaitKind::RealTime> {
    explicit WaitForSecondsRealtime(double s) : TimedWait{s} {}
};
// Resumes in the routine phase of the next frame.
struct NextFrame : detail::TimedWait<WaitKind::NextFrame> {
    NextFrame() : TimedWait{0.0} {}
};
// Resumes after this frame's end-of-frame steps.
struct EndOfFrame : detail::TimedWait<WaitKind::EndOfFrame> {
    EndOfFrame() : TimedWait{0.0} {}
};

}  // namespace engine
