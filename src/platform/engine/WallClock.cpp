/*
 * Reads the time from a replaceable source, or from the system clock while none is set.
 */
#include "platform/engine/WallClock.h"

#include <utility>

namespace engine {

namespace {
// Built on first use, so it is ready whenever called.
std::function<WallClock::TimePoint()>& Source() {
    static std::function<WallClock::TimePoint()> source;
    return source;
}
}  // namespace

WallClock::TimePoint WallClock::Now() {
    const auto& source = Source();
    return source ? source() : std::chrono::system_clock::now();
}

void WallClock::SetSource(std::function<TimePoint()> source) { Source() = std::move(source); }

}  // namespace engine
