#pragma once

#include <cstdint>

namespace store_test {

// Conditions of the machine the store runs on, given to every SQLite connection opened while
// a LimitedConnections lives, the store's own included; zero leaves a limit as SQLite has it.
struct ConnectionLimits {
    // Work one statement may do before SQLite stops it, so a store that evaluates an endless
    // query fails its test instead of hanging it. Normal store work stays far below it.
    bool boundedWork = false;
    // The database cannot grow past this many pages: a write that needs more fails as on a
    // full disk.
    std::uint32_t diskPages = 0;
    // The longest text or blob SQLite accepts, lowered so that a test needs no gigabyte value.
    int valueBytes = 0;
};

// One at a time.
class LimitedConnections {
  public:
    explicit LimitedConnections(const ConnectionLimits& limits);
    ~LimitedConnections();
    LimitedConnections(const LimitedConnections&) = delete;
    LimitedConnections& operator=(const LimitedConnections&) = delete;
};

}  // namespace store_test
