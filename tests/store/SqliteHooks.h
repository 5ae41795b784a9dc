#pragma once

#include <cstdint>

namespace store_test {

// Every SQLite connection opened while one of these lives gets a condition of its
// surroundings. They act on connections the store opens itself, so the store meets them as
// it would on a player's machine. One of each at a time.

// Stops every statement after a fixed amount of SQLite work, so a store that evaluates an
// endless query fails its test instead of hanging it. Normal store work stays far below it.
class StepBudget {
  public:
    StepBudget();
    ~StepBudget();
    StepBudget(const StepBudget&) = delete;
    StepBudget& operator=(const StepBudget&) = delete;
};

// A disk with room for the database to grow to `pages` pages and no further: a write that
// needs more fails as on a full disk.
class FullDisk {
  public:
    explicit FullDisk(std::uint32_t pages);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

}  // namespace store_test
