#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
};

}  // namespace engine
