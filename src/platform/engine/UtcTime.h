#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/WallClock.h"

namespace engine {

// A moment of the calendar clock as the data folder's files write it: "2027-01-04T01:02:03Z",
// in UTC, to the second.
std::string UtcText(WallClock::TimePoint when);
// The moment such a text names; none for any other text.
std::optional<WallClock::TimePoint> ParseUtcText(std::string_view text);

}  // namespace engine
