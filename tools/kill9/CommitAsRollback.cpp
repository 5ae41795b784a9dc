// Preloaded by the tests only, to show that the checks of the kill-9 script and of the monkey
// catch saves that never reach the disk: every COMMIT the process asks SQLite for is turned into
// a ROLLBACK that reports success, so the game believes each save is on disk while the file keeps
// none of them. Never part of the game.
#include <dlfcn.h>
#include <sqlite3.h>
#include <strings.h>

extern "C" int sqlite3_exec(sqlite3* db, const char* sql,
                            int (*callback)(void*, int, char**, char**), void* argument,
                            char** error) {
    using Exec = int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
    static const auto next = reinterpret_cast<Exec>(::dlsym(RTLD_NEXT, "sqlite3_exec"));
    if (sql != nullptr && ::strcasecmp(sql, "COMMIT") == 0) {
        next(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return SQLITE_OK;
    }
    return next(db, sql, callback, argument, error);
}
