/*
 * Stores analytics events as rows of a SQLite table until they are removed, with a key/value table
 * beside it that holds the count of events given up for lack of room. Push appends a row and trims
 * the oldest, Peek copies a batch from the oldest end, and RemoveThrough deletes up to the
 * sequence number of a peeked item. size_ mirrors the row count so that size() needs no query, so
 * code that changes the events table must bring it along. It has no lock of its own, so calls on
 * one object must not overlap.
 */
#include "platform/analytics/SqliteEventQueue.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/engine/FileWrite.h"

namespace analytics {
namespace {

namespace fs = std::filesystem;

// AUTOINCREMENT keeps a seq from being used again even after the table is emptied, so removing
// through an old seq cannot reach a newer event.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events (seq INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT "
    "NULL);"
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) "
    "WITHOUT ROWID;";

// Finalizes the prepared statement on every way out of a scope. A failed prepare leaves it null,
// which tests false, and finalizing null does nothing.
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
    }
    ~Statement() { sqlite3_finalize(s); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s != nullptr; }
};

// Copies the column out, because SQLite's pointer is good only until the next step or finalize.
// The text is fetched before its byte count, so the count is that of the UTF-8 form; a NULL column
// gives an empty string.
std::string Text(sqlite3_stmt* s, int column) {
    const auto* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
                : std::string();
}

// Opens the queue's file and makes its tables; null with `error` when that fails.
sqlite3* OpenFile(const fs::path& path, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
    // A failed open usually still hands back a handle, which carries the message and has to be
    // closed; it is null only when there was no memory for it.
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Set before the first statement, so that the setup below also waits up to 250 ms for a lock
    // held by another connection.
    sqlite3_busy_timeout(db, 250);
    // WAL with normal syncing: a commit survives the process being killed (the operating system
    // has it), and costs no wait for the disk on the frame. The WAL is folded into the database
    // (which waits for the disk) only at the open and when the queue has emptied, never in the
    // middle of a push.
    char* message = nullptr;
    const char* setup =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;"
        "PRAGMA wal_checkpoint(TRUNCATE);";
    if (sqlite3_exec(db, setup, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied into `error` before the free and the close, since both sources go
        // away with them.
        error = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // CREATE TABLE IF NOT EXISTS is content with a table that already stands there, so the count
    // makes SQLite read the events table itself before the file is accepted.
    Statement check(db, "SELECT count(*) FROM events");
    if (!check || sqlite3_step(check.s) != SQLITE_ROW) {
        error = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

}  // namespace

// Tries the file twice: as it stands, then after moving it aside. Judge success by the pointer, as
// `error` keeps the first failure's text even when the second try works.
std::unique_ptr<SqliteEventQueue> SqliteEventQueue::Open(const fs::path& dataDir,
                                                         std::size_t capacity, std::string& error) {
    const fs::path path = dataDir / kFileName;
    sqlite3* db = OpenFile(path, error);
    if (!db) {
        // A file that is not the queue is kept aside for a person to look at; what it held
        // stays on the device in the analytics file.
        spdlog::warn("analytics queue {} cannot be used ({}); it is moved aside", path.string(),
                     error);
        std::error_code ec;
        fs::path aside;
        // symlink_status looks at the link itself, so a link that leads nowhere still counts as
        // present and is moved aside.
        if (fs::exists(fs::symlink_status(path, ec))) {
            if (const engine::Problem moved = engine::SetAside(path, "unreadable", aside)) {
                spdlog::warn("analytics queue {} {}", path.string(), moved.why());
            }
        }
        // SQLite finds these by the database's name, so the old file's leftovers must go before a
        // new database takes that name.
        for (const char* side : {"-wal", "-shm"}) fs::remove(path.string() + side, ec);
        db = OpenFile(path, error);
        if (!db) return nullptr;
    }
    return std::unique_ptr<SqliteEventQueue>(new SqliteEventQueue(db, path, capacity));
}

// A capacity of 0 becomes 1, or Push would delete the very row it has just inserted. size_ is
// declared after db_, so Count() already has the connection.
SqliteEventQueue::SqliteEventQueue(sqlite3* db, fs::path path, std::size_t capacity)
    : db_(db), path_(std::move(path)), capacity_(capacity == 0 ? 1 : capacity), size_(Count()) {}

std::int64_t SqliteEventQueue::Count() {
    Statement count(db_, "SELECT count(*) FROM events");
    if (!count || sqlite3_step(count.s) != SQLITE_ROW) return 0;
    return sqlite3_column_int64(count.s, 0);
}

SqliteEventQueue::~SqliteEventQueue() { sqlite3_close_v2(db_); }

bool SqliteEventQueue::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    spdlog::error("analytics queue {}: {}", path_.string(), message ? message : "?");
    sqlite3_free(message);
    return false;
}

// Insert, trimming and the dropped count share one transaction, so a kill midway leaves all of
// them or none. IMMEDIATE takes the write lock at the start, so a busy database shows up before
// any work is done.
bool SqliteEventQueue::Push(std::string_view body) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    bool ok = false;
    {
        Statement insert(db_, "INSERT INTO events (body) VALUES (?1)");
        ok = insert &&
             sqlite3_bind_text(insert.s, 1, body.data(), static_cast<int>(body.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(insert.s) == SQLITE_DONE;
    }
    // How many rows must go once the new one is in. With capacity 3 and 3 rows it is 1, and size_
    // stays 3; with 10 rows left from a run with a larger capacity and 4 allowed now it is 7, and
    // size_ becomes 10 + 1 - 7 = 4. Zero or less means there is room. It is at most size_, so the
    // new row, which has the highest seq, stays.
    const std::int64_t over = size_ + 1 - static_cast<std::int64_t>(capacity_);
    if (ok) {
        // Room for the new event: the oldest go, and are counted.
        if (over > 0) {
            Statement drop(db_,
                           "DELETE FROM events WHERE seq IN (SELECT seq FROM events ORDER BY seq "
                           "LIMIT ?1)");
            // The first drop creates the row; later ones add to it, so a kept 5 and 2 more give 7.
            // The cast is there because the column holds text.
            Statement note(db_,
                           "INSERT INTO meta (key, value) VALUES ('dropped', ?1) ON CONFLICT (key) "
                           "DO UPDATE SET value = CAST(value AS INTEGER) + ?1");
            ok = drop && note && sqlite3_bind_int64(drop.s, 1, over) == SQLITE_OK &&
                 sqlite3_step(drop.s) == SQLITE_DONE &&
                 sqlite3_bind_int64(note.s, 1, over) == SQLITE_OK &&
                 sqlite3_step(note.s) == SQLITE_DONE;
        }
    }
    // The message is read before ROLLBACK, which would replace it. size_ has not been touched yet
    // and still fits the restored table.
    if (!ok) {
        spdlog::error("analytics queue {}: an event cannot be kept: {}", path_.string(),
                      sqlite3_errmsg(db_));
        Exec("ROLLBACK");
        return false;
    }
    if (!Exec("COMMIT")) {
        size_ = Count();
        return false;
    }
    size_ += 1 - std::max<std::int64_t>(over, 0);
    return true;
}

// Returns the oldest events in order without removing them. Body sizes count toward maxBytes, but
// the first event is taken whatever its size, or one large event would block the queue for good.
// With maxBytes 100 and bodies of 60, 30 and 20, the first two are returned, since 110 is too
// much.
std::vector<EventQueue::Item> SqliteEventQueue::Peek(std::size_t maxEvents, std::size_t maxBytes) {
    std::vector<Item> items;
    Statement select(db_, "SELECT seq, body FROM events ORDER BY seq LIMIT ?1");
    if (!select ||
        sqlite3_bind_int64(select.s, 1, static_cast<std::int64_t>(maxEvents)) != SQLITE_OK) {
        return items;
    }
    std::size_t bytes = 0;
    while (sqlite3_step(select.s) == SQLITE_ROW) {
        Item item{sqlite3_column_int64(select.s, 0), Text(select.s, 1)};
        if (!items.empty() && bytes + item.body.size() > maxBytes) break;
        bytes += item.body.size();
        items.push_back(std::move(item));
    }
    return items;
}

// The limit is inclusive: the seq of the last peeked item removes that batch and spares what was
// pushed since. Push may have dropped some of those rows meanwhile, so size_ goes down by the rows
// really deleted.
bool SqliteEventQueue::RemoveThrough(std::int64_t seq) {
    Statement remove(db_, "DELETE FROM events WHERE seq <= ?1");
    const bool ok = remove && sqlite3_bind_int64(remove.s, 1, seq) == SQLITE_OK &&
                    sqlite3_step(remove.s) == SQLITE_DONE;
    if (!ok) spdlog::error("analytics queue {}: {}", path_.string(), sqlite3_errmsg(db_));
    size_ = ok ? std::max<std::int64_t>(0, size_ - sqlite3_changes(db_)) : Count();
    // Automatic checkpoints are off, so the WAL grows until this point. If the checkpoint cannot
    // finish, the committed changes simply stay in the WAL.
    if (ok && size_ == 0)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return ok;
}

std::size_t SqliteEventQueue::size() { return static_cast<std::size_t>(size_); }

std::vector<fs::path> SqliteEventQueue::Files(const fs::path& db) {
    std::vector<fs::path> files = {db};
    for (const char* suffix : {"-wal", "-shm", "-journal"}) files.push_back(db.string() + suffix);
    return files;
}

std::uintmax_t SqliteEventQueue::bytes() {
    std::uintmax_t total = 0;
    for (const auto& file : Files(path_)) {
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(file, ec))) continue;
        const auto size = fs::file_size(file, ec);
        if (!ec) total += size;
    }
    return total;
}

// Closes the database before removing its files, and clears db_ so that the destructor does not
// close it again. Nothing reopens it, so the object's queue ends here. The meta table goes too,
// and a file that is already absent is no error.
bool SqliteEventQueue::Erase() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
    size_ = 0;
    bool ok = true;
    for (const auto& file : Files(path_)) {
        std::error_code ec;
        fs::remove(file, ec);
        if (ec) {
            spdlog::error("analytics queue: cannot remove {}: {}", file.string(), ec.message());
            ok = false;
        }
    }
    return ok;
}

// Gives an empty string for a missing key and for a failed read alike.
std::string SqliteEventQueue::Meta(std::string_view key) {
    Statement select(db_, "SELECT value FROM meta WHERE key = ?1");
    if (!select ||
        sqlite3_bind_text(select.s, 1, key.data(), static_cast<int>(key.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK ||
        sqlite3_step(select.s) != SQLITE_ROW) {
        return {};
    }
    return Text(select.s, 0);
}

bool SqliteEventQueue::SetMeta(std::string_view key, std::string_view value) {
    Statement upsert(db_,
                     "INSERT INTO meta (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE "
                     "SET value = excluded.value");
    return upsert &&
           sqlite3_bind_text(upsert.s, 1, key.data(), static_cast<int>(key.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_text(upsert.s, 2, value.data(), static_cast<int>(value.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_step(upsert.s) == SQLITE_DONE;
}

std::uint64_t SqliteEventQueue::dropped() {
    const std::string text = Meta("dropped");
    return std::strtoull(text.c_str(), nullptr, 10);  // 0 for none
}

// The id is stored before it is handed out and stays until DroppedReported, so a report sent
// again, even after a restart, carries the same one. `fresh` is used only when none is kept; the
// result is empty when it cannot be stored.
std::string SqliteEventQueue::droppedReportId(const std::string& fresh) {
    std::string id = Meta("dropped_id");
    if (id.empty() && SetMeta("dropped_id", fresh)) id = fresh;
    return id;
}

// Subtracts what was reported instead of clearing the count, so drops since then wait for the next
// report: 5 reported and 7 now leave 2. The id goes in the same transaction, so those 2 get a new
// one.
bool SqliteEventQueue::DroppedReported(std::uint64_t count) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    const std::uint64_t now = dropped();
    const std::uint64_t left = now > count ? now - count : 0;
    Statement clear(db_, "DELETE FROM meta WHERE key = 'dropped_id'");
    const bool ok =
        SetMeta("dropped", std::to_string(left)) && clear && sqlite3_step(clear.s) == SQLITE_DONE;
    if (!ok) {
        Exec("ROLLBACK");
        return false;
    }
    return Exec("COMMIT");
}

}  // namespace analytics
