#include "SqliteHooks.h"

#include <sqlite3.h>

#include <string>

namespace store_test {
namespace {

constexpr int kStepsPerCheck = 1000;
// About twenty million virtual machine steps: far more than opening and saving a store of a
// few hundred keys, and quickly reached by an endless query.
constexpr int kChecksPerStatement = 20000;

// The tests and the store run on one thread, and one statement runs at a time.
int gChecks = 0;
std::uint32_t gDiskPages = 0;

using EntryPoint = void (*)();

int StopWhenSpent(void* /*context*/) { return ++gChecks > kChecksPerStatement ? 1 : 0; }

// SQLite reports every statement's start to the trace hook; each starts a fresh budget.
int ResetBudget(unsigned /*type*/, void* /*context*/, void* /*statement*/, void* /*sql*/) {
    gChecks = 0;
    return 0;
}

int LimitSteps(sqlite3* db, const char** /*error*/, const sqlite3_api_routines* /*api*/) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, ResetBudget, nullptr);
    sqlite3_progress_handler(db, kStepsPerCheck, StopWhenSpent, nullptr);
    return SQLITE_OK;
}

int LimitPages(sqlite3* db, const char** /*error*/, const sqlite3_api_routines* /*api*/) {
    const std::string pragma = "PRAGMA max_page_count = " + std::to_string(gDiskPages);
    return sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace

StepBudget::StepBudget() { sqlite3_auto_extension(reinterpret_cast<EntryPoint>(&LimitSteps)); }
StepBudget::~StepBudget() {
    sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(&LimitSteps));
}

FullDisk::FullDisk(std::uint32_t pages) {
    gDiskPages = pages;
    sqlite3_auto_extension(reinterpret_cast<EntryPoint>(&LimitPages));
}
FullDisk::~FullDisk() { sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(&LimitPages)); }

}  // namespace store_test
