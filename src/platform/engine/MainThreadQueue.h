#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/RealTimeTimers.h"
#include "platform/engine/ReplayFile.h"

namespace engine {

// Work handed to the main thread from any thread. The engine runs what was posted at the start of
// each frame, in the order it was posted, before input and physics. A worker thread touches only
// this queue (and its own atomics): it holds the queue by shared pointer, so a post after the
// engine has gone is simply never run.
//
// Every task is numbered by its origin: the main thread's own posts are "main", a worker names
// what its answer belongs to ("remoteconfig", "picture 3"), or is "worker". A recorded run notes
// which tasks ran at which frame; a replay holds each one until its recorded frame, so answers
// that came from a worker at some moment land on the same frame again.
class MainThreadQueue {
  public:
    enum class Mode {
        Plain,      // runs what is pending
        Noting,     // runs what is pending and notes the origins it ran
        Scheduled,  // runs only the tasks of the next drain's schedule, in that order
    };

    // The thread that constructs the queue is the main thread.
    MainThreadQueue() : mainThread_(std::this_thread::get_id()) {}

    // Any thread. `origin` names the kind of answer when a worker posts it.
    void Post(std::function<void()> work, std::string_view origin = {});
    // Main thread: runs what is due now; work posted while it runs waits for the next frame.
    std::size_t Drain();
    std::size_t pending() const;

    // --- Timers on the engine's real time (main thread) -----------------------------------
    // The engine hands the queue its real time before each drain. A timer posts its work, with
    // its origin, at the first drain at or after `due`: service timers follow the engine's clock,
    // so a fixed-clock run and its replay fire them on the same frame. The timers are a
    // `RealTimeTimers` list fired at the start of each drain.
    void SetClock(double realTime) { now_ = realTime; }
    double now() const { return now_; }
    RealTimeTimers::Id PostAt(double due, std::function<void()> work, std::string_view origin);
    // False when it has been posted already (or was cancelled).
    bool CancelTimer(RealTimeTimers::Id id) { return timers_.Cancel(id); }

    // --- Answers on the way (any thread) --------------------------------------------------
    // A worker that has taken on work whose answer it will post holds one of these from the
    // request until just after its post (or until it gives up). In lockstep each drain first waits
    // until none is held, up to `patience`, so every answer lands on the frame after its request
    // whatever the machine's speed or load: a fixed-clock run repeats.
    using Promise = std::shared_ptr<void>;
    Promise Expect();
    void SetLockstep(bool on, std::chrono::milliseconds patience = std::chrono::seconds(120));
    bool lockstep() const { return lockstep_; }
    std::size_t expected() const;

    // --- Recording and replay (main thread) -----------------------------------------------
    void SetMode(Mode mode);
    Mode mode() const { return mode_; }
    // Noting: the origins of the tasks run since the last call, in the order they ran.
    std::vector<QueueTaskOrigin> TakeRan();
    // Scheduled: the tasks the next drain runs. One that a worker has not posted yet is waited
    // for, up to `patience`; one the main thread should have posted is not (it never will be).
    void ScheduleNextDrain(std::vector<QueueTaskOrigin> due);
    void SetPatience(std::chrono::milliseconds patience) { patience_ = patience; }
    // Scheduled tasks that never came, since the mode was set.
    const std::vector<QueueTaskOrigin>& missed() const { return missed_; }

  private:
    struct Entry {
        std::function<void()> work;
        QueueTaskOrigin origin;
    };
    std::size_t DrainScheduled();
    void PostLocked(std::function<void()> work, std::string_view key);
    void MoveDueTimers();
    void AwaitExpected();

    const std::thread::id mainThread_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<Entry> pending_;
    std::map<std::string, std::uint64_t, std::less<>> posts_;  // per origin, so far
    Mode mode_ = Mode::Plain;
    std::vector<QueueTaskOrigin> ran_;
    std::vector<QueueTaskOrigin> due_;
    std::vector<QueueTaskOrigin> missed_;
    std::chrono::milliseconds patience_ = std::chrono::seconds(60);
    double now_ = 0.0;
    RealTimeTimers timers_;
    bool lockstep_ = false;
    std::chrono::milliseconds lockstepPatience_ = std::chrono::seconds(120);
    // Shared with the promises, which may outlive the queue.
    struct Expectations {
        std::mutex mutex;
        std::condition_variable settled;
        std::size_t count = 0;
    };
    std::shared_ptr<Expectations> expectations_ = std::make_shared<Expectations>();
};

}  // namespace engine
