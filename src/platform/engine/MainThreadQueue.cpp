/*
 * Collects tasks from any thread and runs them on the main thread, one batch per drain. A drain
 * first turns due timers into posts, then either runs what is pending or follows a recorded
 * schedule. Each post is numbered within its origin under the lock, and those numbers let lockstep
 * sort answers and a replay find the same task again. Tasks run with the lock released, so they
 * may post more work.
 */
#include "platform/engine/MainThreadQueue.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {

void MainThreadQueue::Post(std::function<void()> work, std::string_view origin) {
    std::string_view key = origin;
    if (key.empty()) key = std::this_thread::get_id() == mainThread_ ? "main" : "worker";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        PostLocked(std::move(work), key);
    }
    posted_.notify_all();
}

void MainThreadQueue::PostLocked(std::function<void()> work, std::string_view key) {
    auto it = posts_.find(key);
    if (it == posts_.end()) it = posts_.emplace(std::string(key), 0).first;
    // Ordinals start at 0 for each origin, so the third post from "picture 3" gets 2. Counting and
    // appending under one lock keeps an origin's entries in ordinal order.
    pending_.push_back({std::move(work), {it->first, it->second++}});
}

RealTimeTimers::Id MainThreadQueue::PostAt(double due, std::function<void()> work,
                                           std::string_view origin) {
    // Fired with the queue's lock held (see `MoveDueTimers`).
    return timers_.At(due, [this, work = std::move(work),
                            origin = std::string(origin.empty() ? "main" : origin)]() mutable {
        // Post would lock the mutex a second time, which a std::mutex does not allow. The ordinal
        // is taken when the timer fires, not when it is set.
        PostLocked(std::move(work), origin);
    });
}

void MainThreadQueue::MoveDueTimers() {
    // The timers belong to the main thread, so this check needs no lock.
    if (!timers_.AnyDue(now_)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timers_.FireDue(now_);
    }
    posted_.notify_all();
}

MainThreadQueue::Promise MainThreadQueue::Expect() {
    auto shared = expectations_;
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        ++shared->count;
    }
    // The pointer is only a token. The deleter runs when the last copy is released and lowers the
    // count; its captured `shared` keeps the state alive even after the queue is gone.
    return Promise(static_cast<void*>(shared.get()), [shared](void*) {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            --shared->count;
        }
        shared->settled.notify_all();
    });
}

std::size_t MainThreadQueue::expected() const {
    std::lock_guard<std::mutex> lock(expectations_->mutex);
    return expectations_->count;
}

void MainThreadQueue::SetLockstep(bool on, std::chrono::milliseconds patience) {
    lockstep_ = on;
    lockstepPatience_ = patience;
}

void MainThreadQueue::AwaitExpected() {
    std::unique_lock<std::mutex> lock(expectations_->mutex);
    if (expectations_->count == 0) return;
    // The wait gives up the lock while it sleeps, so promises can be released meanwhile.
    if (!expectations_->settled.wait_for(lock, lockstepPatience_,
                                         [&] { return expectations_->count == 0; })) {
        spdlog::warn("main thread: {} worker answer(s) still not in after {} ms; the frame goes on",
                     expectations_->count, lockstepPatience_.count());
    }
}

std::size_t MainThreadQueue::Drain() {
    MoveDueTimers();
    if (mode_ == Mode::Scheduled) return DrainScheduled();
    if (lockstep_) AwaitExpected();
    std::vector<Entry> due;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping under the lock leaves an empty list for new posts, so a task that posts again
        // cannot lengthen this batch.
        due.swap(pending_);
    }
    if (lockstep_) {
        // Answers from several workers come in whatever order their threads ran: put them in one
        // order, after the main thread's own posts, so the run repeats.
        std::stable_sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
            // Posts in the order "picture 3", "main", "picture 10" run as "main", "picture 10",
            // "picture 3", since keys compare as text.
            const bool aMain = a.origin.key == "main", bMain = b.origin.key == "main";
            if (aMain != bMain) return aMain;
            // Two main posts count as equal, and the stable sort then keeps them in posting order.
            if (aMain) return false;
            if (a.origin.key != b.origin.key) return a.origin.key < b.origin.key;
            return a.origin.ordinal < b.origin.ordinal;
        });
    }
    for (auto& entry : due) {
        if (mode_ == Mode::Noting) ran_.push_back(entry.origin);
        entry.work();
    }
    return due.size();
}

std::size_t MainThreadQueue::DrainScheduled() {
    std::vector<QueueTaskOrigin> schedule;
    // A schedule serves one drain; without a new one the next drain runs nothing.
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
            // This is the main thread, so while it waits here no main post could arrive.
            if (it == pending_.end() && origin.key != "main") {
                // The search is repeated on each wake because a post may reallocate `pending_` and
                // invalidate the earlier iterator. Patience applies to each task separately, not
                // to the whole schedule.
                posted_.wait_for(lock, patience_, [&] { return (it = find()) != pending_.end(); });
            }
            if (it == pending_.end()) {
                missed_.push_back(origin);
                continue;
            }
            // The task is taken out before the lock is released, so it can post without deadlock
            // and cannot be found twice.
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
    // Changing mode drops the notes, schedule and misses, but tasks already pending stay.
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
