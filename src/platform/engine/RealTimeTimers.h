#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace engine {

// Timers on the engine's real time (`Time::realTime`), for the services that wait on the clock
// rather than on the game: poll intervals, retry back-offs, ad latencies. The owner holds the list
// and fires it at its own point of the frame; what is due fires in the order of its moments, and
// timers set for one moment in the order they were set. A timer set while the list fires waits
// for the next firing, even one due at once; a timer dies with the list that holds it. Main
// thread only.
class RealTimeTimers {
  public:
    using Id = std::uint64_t;  // never 0

    Id At(double due, std::function<void()> fire);
    // False when it has fired or was cancelled already.
    bool Cancel(Id id);
    // Fires every timer due at `now`; how many fired.
    std::size_t FireDue(double now);
    bool AnyDue(double now) const;
    std::size_t size() const { return timers_.size(); }

  private:
    // A moment within this of `now` counts as reached, so sums of frame times that land a hair
    // short of a moment still fire on its frame.
    static constexpr double kDueSlack = 1e-9;
    std::map<std::pair<double, Id>, std::function<void()>> timers_;
    Id nextId_ = 1;
};

}  // namespace engine
