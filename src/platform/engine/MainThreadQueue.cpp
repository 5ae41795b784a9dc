#include "platform/engine/MainThreadQueue.h"

#include <algorithm>

namespace engine {

void MainThreadQueue::Post(std::function<void()> work, std::string_view origin) {
    std::string_view key = origin;
    if (key.empty()) key = std::this_thread::get_id() == mainThread_ ? "main" : "worker";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = posts_.find(key);
        if (it == posts_.end()) it = posts_.emplace(std::string(key), 0).first;
        pending_.push_back({std::move(work), {it->first, it->second++}});
    }
    posted_.notify_all();
}

std::size_t MainThreadQueue::Drain() {
    if (mode_ == Mode::Scheduled) return DrainScheduled();
    std::vector<Entry> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        due.swap(pending_);
    }
    for (auto& entry : due) {
        if (mode_ == Mode::Noting) ran_.push_back(entry.origin);
        entry.work();
    }
    return due.size();
}

std::size_t MainThreadQueue::DrainScheduled() {
    std::vector<QueueTaskOrigin> schedule;
    schedule.swap(due_);
    std::size_t ran = 0;
    for (const QueueTaskOrigin& origin : schedule) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            const auto find = [&] {
                return std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Entry& e) { return e.origin == origin; });
            };
            auto it = find();
            if (it == pending_.end() && origin.key != "main") {
                posted_.wait_for(lock, patience_, [&] { return (it = find()) != pending_.end(); });
            }
            if (it == pending_.end()) {
                missed_.push_back(origin);
                continue;
            }
            work = std::move(it->work);
            pending_.erase(it);
        }
        work();
        ++ran;
    }
    return ran;
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void MainThreadQueue::SetMode(Mode mode) {
    mode_ = mode;
    ran_.clear();
    due_.clear();
    missed_.clear();
}

std::vector<QueueTaskOrigin> MainThreadQueue::TakeRan() {
    std::vector<QueueTaskOrigin> ran;
    ran.swap(ran_);
    return ran;
}

void MainThreadQueue::ScheduleNextDrain(std::vector<QueueTaskOrigin> due) { due_ = std::move(due); }

}  // namespace engine
