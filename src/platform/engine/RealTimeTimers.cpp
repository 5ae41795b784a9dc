#include "platform/engine/RealTimeTimers.h"

#include <algorithm>

namespace engine {

RealTimeTimers::Id RealTimeTimers::At(double due, std::function<void()> fire) {
    const Id id = nextId_++;
    timers_.emplace(std::make_pair(due, id), std::move(fire));
    return id;
}

bool RealTimeTimers::Cancel(Id id) {
    const auto it = std::find_if(timers_.begin(), timers_.end(),
                                 [id](const auto& timer) { return timer.first.second == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

bool RealTimeTimers::AnyDue(double now) const {
    return !timers_.empty() && timers_.begin()->first.first <= now + kDueSlack;
}

std::size_t RealTimeTimers::FireDue(double now) {
    // Only timers set before this firing take part; each is looked up afresh after the one
    // before it ran, since that one may have set or cancelled others.
    const Id setBefore = nextId_;
    std::size_t fired = 0;
    auto it = timers_.begin();
    while (it != timers_.end() && it->first.first <= now + kDueSlack) {
        if (it->first.second >= setBefore) {
            ++it;
            continue;
        }
        const auto key = it->first;
        std::function<void()> fire = std::move(it->second);
        timers_.erase(it);
        fire();
        ++fired;
        it = timers_.upper_bound(key);
    }
    return fired;
}

}  // namespace engine
