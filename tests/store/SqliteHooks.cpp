#include "SqliteHooks.h"

#include <sqlite3.h>

#include <string>

namespace store_test {
namespace {

constexpr int kStepsPerCheck = 1000;
// About two million virtual machine steps: far more than opening and saving a store of a
// few hundred keys, and quickly reached by an endless query.
constexpr int kChecksPerStatement = 2000;

// The tests and the store run on one thread, and one statement runs at a time.
ConnectionLimits gLimits;
int gChecks = 0;

int StopWhenSpent(void* /*context*/) { return ++gChecks > kChecksPerStatement ? 1 : 0; }

// SQLite reports every statement's start to the trace hook; each starts a fresh budget.
int ResetBudget(unsigned /*type*/, void* /*context*/, void* /*statement*/, void* /*sql*/) {
    gChecks = 0;
    return 0;
}

int Limit(sqlite3* db, const char** /*error*/, const sqlite3_api_routines* /*api*/) {
    if (gLimits.boundedWork) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, ResetBudget, nullptr);
        sqlite3_progress_handler(db, kStepsPerCheck, StopWhenSpent, nullptr);
    }
    if (gLimits.valueBytes > 0) {
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, gLimits.valueBytes);
    }
    if (gLimits.diskPages > 0) {
        const std::string pragma = "PRAGMA max_page_count = " + std::to_string(gLimits.diskPages);
        return sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
    }
    return SQLITE_OK;
}

using EntryPoint = void (*)();

}  // namespace

LimitedConnections::LimitedConnections(const ConnectionLimits& limits) {
    gLimits = limits;
    sqlite3_auto_extension(reinterpret_cast<EntryPoint>(&Limit));
}

LimitedConnections::~LimitedConnections() {
    sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(&Limit));
    gLimits = {};
}

}  // namespace store_test
