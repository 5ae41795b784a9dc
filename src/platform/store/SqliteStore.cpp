#include "platform/store/SqliteStore.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

namespace store {
namespace {

namespace fs = std::filesystem;

// Another copy of the game holding the file briefly (a checkpoint) should not fail a save,
// but a save runs on the frame, so the wait stays short.
constexpr int kBusyTimeoutMs = 250;

// One row per key; `type` is the name of the type the value was written with. The table is
// the only object the store creates in its file.
constexpr std::string_view kTableName = "kv";
constexpr std::string_view kTableDefinition =
    "kv (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM kv";
constexpr const char* kUpsert =
    "INSERT INTO kv (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM kv WHERE key = ?1";

// The files SQLite keeps beside the database; a stale one next to a fresh database would be
// replayed into it, so they move together with the database.
constexpr const char* kSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

struct CloseConnection {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

struct FinalizeStatement {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

template <typename T>
constexpr const char* TypeNameOf() {
    if constexpr (std::is_same_v<T, int>) {
        return "int";
    } else if constexpr (std::is_same_v<T, float>) {
        return "float";
    } else {
        static_assert(std::is_same_v<T, std::string>);
        return "text";
    }
}

const char* TypeName(const SqliteStore::Value& value) {
    return std::visit([](const auto& v) { return TypeNameOf<std::decay_t<decltype(v)>>(); }, value);
}

// How an open failed decides what happens to the file: a file that is not a readable store
// is moved aside; a file that is only out of reach now (locked, disk full, no permission, a
// path SQLite cannot open, a directory in its place) stays untouched so nothing saved in it
// is lost.
enum class Problem { Unusable, Unavailable };

struct OpenError {
    Problem problem;
    std::string reason;
};

Problem Classify(int resultCode) {
    switch (resultCode & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_INTERRUPT:
        case SQLITE_AUTH:
            return Problem::Unavailable;
        default:
            return Problem::Unusable;
    }
}

std::string ErrorText(sqlite3* db, int resultCode) {
    if (db != nullptr && sqlite3_errcode(db) != SQLITE_OK) {
        return sqlite3_errmsg(db);
    }
    return sqlite3_errstr(resultCode);
}

OpenError Failure(sqlite3* db, int resultCode) {
    return {Classify(resultCode), ErrorText(db, resultCode)};
}

Statement Prepare(sqlite3* db, const char* sql, int& resultCode) {
    sqlite3_stmt* raw = nullptr;
    resultCode = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return Statement(raw);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) {
        return {};
    }
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::optional<OpenError> CheckIntegrity(sqlite3* db) {
    int rc = SQLITE_OK;
    Statement check = Prepare(db, "PRAGMA integrity_check", rc);
    if (rc != SQLITE_OK) {
        return Failure(db, rc);
    }
    std::optional<std::string> firstProblem;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        std::string line = ColumnText(check.get(), 0);
        if (line != "ok" && !firstProblem) {
            firstProblem = std::move(line);
        }
    }
    if (rc != SQLITE_DONE) {
        return Failure(db, rc);
    }
    if (firstProblem) {
        return OpenError{Problem::Unusable, "integrity check failed: " + *firstProblem};
    }
    return std::nullopt;
}

// Compares the file's schema with the one table the store creates, reading only
// sqlite_master so that a foreign view is never evaluated (one on an endless query would hang
// the start). Anything else makes the file unusable: a changed table, a view or a trigger in
// its place would fail every save. Sets `empty` for a file without any schema, which the
// store sets up.
std::optional<OpenError> CheckSchema(sqlite3* db, bool& empty) {
    int rc = SQLITE_OK;
    Statement objects = Prepare(db, "SELECT type, name, sql FROM sqlite_master", rc);
    if (rc != SQLITE_OK) {
        return Failure(db, rc);
    }
    const std::string expectedSql = "CREATE TABLE " + std::string(kTableDefinition);
    std::optional<std::string> foreign;
    int count = 0;
    while ((rc = sqlite3_step(objects.get())) == SQLITE_ROW) {
        ++count;
        const std::string type = ColumnText(objects.get(), 0);
        const std::string name = ColumnText(objects.get(), 1);
        const bool ours =
            type == "table" && name == kTableName && ColumnText(objects.get(), 2) == expectedSql;
        if (!ours && !foreign) {
            foreign = type + " '" + name + "'";
        }
    }
    if (rc != SQLITE_DONE) {
        return Failure(db, rc);
    }
    if (foreign) {
        return OpenError{Problem::Unusable, "the store does not create its " + *foreign};
    }
    empty = count == 0;
    return std::nullopt;
}

std::optional<OpenError> Configure(sqlite3* db, bool empty) {
    int rc = SQLITE_OK;
    Statement journal = Prepare(db, "PRAGMA journal_mode = WAL", rc);
    if (rc != SQLITE_OK) {
        return Failure(db, rc);
    }
    rc = sqlite3_step(journal.get());
    if (rc != SQLITE_ROW) {
        return Failure(db, rc);
    }
    // Without WAL (a file system lacking shared memory) SQLite's rollback journal still makes
    // every save all-or-nothing, so the store carries on.
    if (std::string mode = ColumnText(journal.get(), 0); mode != "wal") {
        spdlog::warn("store: journal mode is '{}' instead of 'wal'", mode);
    }
    journal.reset();
    rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && empty) {
        // Another copy of the game may set up the same empty file at the same moment.
        const std::string create = "CREATE TABLE IF NOT EXISTS " + std::string(kTableDefinition);
        rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        return Failure(db, rc);
    }
    return std::nullopt;
}

// SQLite keeps a NaN as NULL, so a NULL float reads back as the NaN that was written.
std::optional<SqliteStore::Value> DecodeValue(sqlite3_stmt* row, std::string_view type) {
    const int storage = sqlite3_column_type(row, 2);
    if (type == TypeNameOf<int>() && storage == SQLITE_INTEGER) {
        const std::int64_t value = sqlite3_column_int64(row, 2);
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            return static_cast<int>(value);
        }
    } else if (type == TypeNameOf<float>() && storage == SQLITE_FLOAT) {
        return static_cast<float>(sqlite3_column_double(row, 2));
    } else if (type == TypeNameOf<float>() && storage == SQLITE_NULL) {
        return std::numeric_limits<float>::quiet_NaN();
    } else if (type == TypeNameOf<std::string>() && storage == SQLITE_TEXT) {
        return ColumnText(row, 2);
    }
    return std::nullopt;
}

std::optional<OpenError> ReadValues(sqlite3* db, const fs::path& file,
                                    SqliteStore::Values& values) {
    int rc = SQLITE_OK;
    Statement select = Prepare(db, kSelectAll, rc);
    if (rc != SQLITE_OK) {
        return Failure(db, rc);
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key = ColumnText(select.get(), 0);
        std::string type = ColumnText(select.get(), 1);
        if (auto value = DecodeValue(select.get(), type)) {
            values.insert_or_assign(std::move(key), std::move(*value));
        } else {
            // The row stays in the file untouched; only this run does without it.
            spdlog::warn("store: ignoring key '{}' in {}: its value does not read as type '{}'",
                         key, file.string(), type);
        }
    }
    if (rc != SQLITE_DONE) {
        return Failure(db, rc);
    }
    return std::nullopt;
}

struct Loaded {
    Connection db;
    SqliteStore::Values values;
};
using LoadResult = std::variant<Loaded, OpenError>;

LoadResult Load(const fs::path& file) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        return Failure(db.get(), rc);
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    Loaded loaded{std::move(db), {}};
    bool empty = false;
    if (auto error = CheckIntegrity(loaded.db.get())) {
        return *error;
    }
    if (auto error = CheckSchema(loaded.db.get(), empty)) {
        return *error;
    }
    if (auto error = Configure(loaded.db.get(), empty)) {
        return *error;
    }
    if (auto error = ReadValues(loaded.db.get(), file, loaded.values)) {
        return *error;
    }
    return loaded;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

std::string UtcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// A second failure within the same second must not replace the file moved aside first.
fs::path UnusedAsideName(const fs::path& file) {
    const fs::path base = WithSuffix(file, ".corrupt-" + UtcTimestamp());
    fs::path candidate = base;
    for (int n = 1; Exists(candidate); ++n) {
        // Appended, not added: gcc 12 warns wrongly (-Wrestrict) about "-" + a string.
        std::string suffix = "-";
        suffix += std::to_string(n);
        candidate = WithSuffix(base, suffix);
    }
    return candidate;
}

bool MoveIfPresent(const fs::path& from, const fs::path& to) {
    if (!Exists(from)) {
        return true;
    }
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        spdlog::error("store: cannot move {} to {}: {}", from.string(), to.string(), ec.message());
        return false;
    }
    return true;
}

struct Aside {
    std::optional<fs::path> file;  // where the unusable file went; empty when it could not move
    bool journalsMoved = false;
};

// Keeps the unusable file (for a look later) and frees its name for a fresh store.
Aside MoveAside(const fs::path& file) {
    const fs::path aside = UnusedAsideName(file);
    if (!Exists(file) || !MoveIfPresent(file, aside)) {
        return {};
    }
    bool journalsMoved = true;
    for (const char* suffix : kSideFileSuffixes) {
        journalsMoved =
            MoveIfPresent(WithSuffix(file, suffix), WithSuffix(aside, suffix)) && journalsMoved;
    }
    return {aside, journalsMoved};
}

int BindValue(sqlite3_stmt* statement, int index, const SqliteStore::Value& value) {
    if (const int* i = std::get_if<int>(&value)) {
        return sqlite3_bind_int(statement, index, *i);
    }
    if (const float* f = std::get_if<float>(&value)) {
        return sqlite3_bind_double(statement, index, *f);
    }
    const auto& text = std::get<std::string>(value);
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8);
}

bool RunOnce(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

bool WriteRow(sqlite3_stmt* upsert, const std::string& key, const SqliteStore::Value& value) {
    return BindText(upsert, 1, key) == SQLITE_OK &&
           BindText(upsert, 2, TypeName(value)) == SQLITE_OK &&
           BindValue(upsert, 3, value) == SQLITE_OK && RunOnce(upsert);
}

bool DeleteRow(sqlite3_stmt* remove, const std::string& key) {
    return BindText(remove, 1, key) == SQLITE_OK && RunOnce(remove);
}

}  // namespace

void SqliteStore::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& dataDir) {
    const fs::path file = dataDir / kFileName;
    auto inMemory = [](const std::string& problem) {
        spdlog::error("store: {}; settings are kept in memory for this run only", problem);
        return std::unique_ptr<SqliteStore>(new SqliteStore(nullptr, {}));
    };

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        return inMemory("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    }
    LoadResult result = Load(file);
    if (const auto* error = std::get_if<OpenError>(&result)) {
        if (error->problem == Problem::Unavailable) {
            return inMemory(file.string() + " is out of reach (" + error->reason +
                            "); it stays as it is");
        }
        const Aside aside = MoveAside(file);
        if (!aside.file) {
            return inMemory(file.string() + " is unusable (" + error->reason +
                            ") and cannot be moved aside; it stays as it is");
        }
        const std::string moved = file.string() + " is unusable (" + error->reason +
                                  "); moved it to " + aside.file->string();
        if (!aside.journalsMoved) {
            return inMemory(moved + ", but not all of its journal files");
        }
        result = Load(file);
        if (const auto* fresh = std::get_if<OpenError>(&result)) {
            return inMemory(moved + ", but cannot create a fresh store (" + fresh->reason + ")");
        }
        spdlog::error("store: {} and starting with an empty store", moved);
    }
    auto& loaded = std::get<Loaded>(result);
    return std::unique_ptr<SqliteStore>(
        new SqliteStore(Database(loaded.db.release()), std::move(loaded.values)));
}

SqliteStore::SqliteStore(Database db, Values values)
    : db_(std::move(db)), values_(std::move(values)) {}

SqliteStore::~SqliteStore() = default;

template <typename T>
T SqliteStore::Get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return T{};
    }
    if (const T* value = std::get_if<T>(&it->second)) {
        return *value;
    }
    spdlog::warn("store: key '{}' holds a {} value but was read as {}; using the missing value",
                 key, TypeName(it->second), TypeNameOf<T>());
    return T{};
}

int SqliteStore::GetInt(std::string_view key) const { return Get<int>(key); }
float SqliteStore::GetFloat(std::string_view key) const { return Get<float>(key); }
std::string SqliteStore::GetString(std::string_view key) const { return Get<std::string>(key); }

void SqliteStore::Set(std::string_view key, Value value) {
    values_.insert_or_assign(std::string(key), std::move(value));
    changed_.emplace(key);
}

void SqliteStore::SetInt(std::string_view key, int value) { Set(key, value); }
void SqliteStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void SqliteStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool SqliteStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SqliteStore::DeleteKey(std::string_view key) {
    if (const auto it = values_.find(key); it != values_.end()) {
        values_.erase(it);
    }
    // Marked even when unknown here: the file may hold a row this run could not read.
    changed_.emplace(key);
}

bool SqliteStore::Save() {
    if (!db_) {
        spdlog::error("store: no store file this run; {} change(s) not saved", changed_.size());
        return false;
    }
    if (changed_.empty()) {
        return true;
    }
    if (!WriteChanges()) {
        spdlog::error("store: saving {} change(s) failed: {}", changed_.size(),
                      sqlite3_errmsg(db_.get()));
        if (sqlite3_get_autocommit(db_.get()) == 0) {
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    }
    changed_.clear();
    return true;
}

// One transaction for all changes: on any failure the caller rolls back, so the file never
// holds part of a save.
bool SqliteStore::WriteChanges() {
    sqlite3* db = db_.get();
    int rc = SQLITE_OK;
    Statement upsert = Prepare(db, kUpsert, rc);
    if (rc != SQLITE_OK) {
        return false;
    }
    Statement remove = Prepare(db, kDelete, rc);
    if (rc != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    for (const std::string& key : changed_) {
        const auto it = values_.find(key);
        const bool written = it == values_.end() ? DeleteRow(remove.get(), key)
                                                 : WriteRow(upsert.get(), key, it->second);
        if (!written) {
            return false;
        }
    }
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace store
