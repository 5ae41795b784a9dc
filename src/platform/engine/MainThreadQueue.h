#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Work handed to the main thread from any thread. The engine runs what was posted at the start of
// each frame, in the order it was posted, before input and physics. A worker thread touches only
// this queue (and its own atomics): it holds the queue by shared pointer, so a post after the
// engine has gone is simply never run.
class MainThreadQueue {
  public:
    // Any thread.
    void Post(std::function<void()> work) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(work));
    }
    // Main thread: runs what is pending now; work posted while it runs waits for the next frame.
    std::size_t Drain() {
        std::vector<std::function<void()>> due;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            due.swap(pending_);
        }
        for (auto& work : due) work();
        return due.size();
    }
    std::size_t pending() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return pending_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
