#pragma once

#include <cstdint>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace wiring {

// The store's values as part of the scene state, one part a key ("store:<key>"): the digest of
// them all is made again only after the store changed. The store must outlive the engine's use.
engine::StateSource StoreState(const store::KeyValueStore& store);

// While it lives, the calendar clock (the first run's date, a fetch's time) reads `start` seconds
// after 1970-01-01 UTC plus the engine's real time, so two runs of one command line on the fixed
// clock read the same dates and their state digests can be compared; with no start, nothing.
class PinnedCalendar {
  public:
    PinnedCalendar(const engine::Engine& engine, std::optional<std::int64_t> start);
    ~PinnedCalendar();
    PinnedCalendar(const PinnedCalendar&) = delete;
    PinnedCalendar& operator=(const PinnedCalendar&) = delete;

  private:
    bool pinned_ = false;
};

// The latest start of the calendar clock a run may be given (2100-01-01 00:00 UTC).
inline constexpr std::int64_t kLatestCalendarStart = 4102444800;

// The one line that says how long full-screen ads held the game's time, which the bounds of a
// run count; nothing when they held none.
void SayHowLongAdsHeld(const engine::Engine& engine);

}  // namespace wiring
