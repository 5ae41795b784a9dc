#pragma once

#include <chrono>
#include <functional>

namespace engine {

// The calendar clock as the game reads it on the main thread: the time of a remote
// configuration fetch, the date of the first run. A recorded run notes every reading, in order,
// and its replay hands the same readings back, so what the game shows of them is the same.
class WallClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint Now();
    // Where readings come from; an empty function gives the system's clock again. Main thread,
    // for the recorder and the replayer.
    static void SetSource(std::function<TimePoint()> source);
};

}  // namespace engine
