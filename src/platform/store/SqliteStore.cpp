#include "platform/store/SqliteStore.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/FileWrite.h"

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
    // For an unusable file: the keys whose rows still read as one of the store's types, for a
    // fresh store. Empty when nothing of the file can be trusted (its integrity check failed).
    std::optional<SqliteStore::Values> kept = std::nullopt;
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

// The number of pages of the main database: 0 for a file that was just made.
int PageCount(sqlite3* db) {
    int rc = SQLITE_OK;
    Statement count = Prepare(db, "PRAGMA page_count", rc);
    if (rc != SQLITE_OK || sqlite3_step(count.get()) != SQLITE_ROW) return -1;
    return sqlite3_column_int(count.get(), 0);
}

std::optional<OpenError> Configure(sqlite3* db, bool empty) {
    int rc = SQLITE_OK;
    // A file that was just made has nothing to roll back: its switch to WAL writes its first page
    // without a rollback journal (whose two syncs and the folder's would guard nothing), and is
    // still synced before the WAL holds anything. A crash in between leaves a file with no data.
    if (empty && PageCount(db) == 0) {
        rc = sqlite3_exec(db, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Failure(db, rc);
    }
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

// Keys the game bounds, with the first-run default that such a value outside its range reads
// as (its type is the type the key must hold). The file keeps the value until the key is
// written again. "musicVolume" has no range: every value means something (1 is sound on, any
// other value off), and a player's "off" must not read as the default "on".
struct KeyRange {
    std::string_view key;
    SqliteStore::Value fallback;
    double low;
    double high;
};
const std::array<KeyRange, 2> kKeyRanges = {{
    {"Coins", 100, 0, std::numeric_limits<int>::max()},
    {"soundVolume", 1.0f, 0, 1},
}};

const KeyRange* RangeOf(std::string_view key) {
    for (const KeyRange& range : kKeyRanges) {
        if (range.key == key) return &range;
    }
    return nullptr;
}

}  // namespace

std::string SqliteStore::Describe(const Value& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return "'" + v + "'";
            } else {
                return fmt::format("{}", v);
            }
        },
        value);
}

namespace {

// SQLite keeps a NaN as NULL, so a NULL float reads back as the NaN that was written.
// Returns the value, or why the row does not read as its type.
std::variant<SqliteStore::Value, std::string> DecodeValue(sqlite3_stmt* row,
                                                          std::string_view type) {
    const int storage = sqlite3_column_type(row, 2);
    if (type == TypeNameOf<int>() && storage == SQLITE_INTEGER) {
        const std::int64_t value = sqlite3_column_int64(row, 2);
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            return SqliteStore::Value(static_cast<int>(value));
        }
        return fmt::format("its value {} is outside the range of type 'int'", value);
    }
    if (type == TypeNameOf<float>() && storage == SQLITE_FLOAT) {
        const double value = sqlite3_column_double(row, 2);
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
            return fmt::format("its value {:g} is outside the range of type 'float'", value);
        }
        return SqliteStore::Value(static_cast<float>(value));
    }
    if (type == TypeNameOf<float>() && storage == SQLITE_NULL) {
        return SqliteStore::Value(std::numeric_limits<float>::quiet_NaN());
    }
    if (type == TypeNameOf<std::string>() && storage == SQLITE_TEXT) {
        return SqliteStore::Value(ColumnText(row, 2));
    }
    return fmt::format("its value does not read as type '{}'", type);
}

// A bounded key whose row holds a number of the key's type outside the key's range (or no
// number, for a NaN) reads as the key's default.
bool OutOfItsRange(sqlite3_stmt* row, const std::string& key, std::string_view type,
                   const fs::path& file, SqliteStore::Values& values) {
    const KeyRange* range = RangeOf(key);
    if (range == nullptr || type != TypeName(range->fallback)) return false;
    const int storage = sqlite3_column_type(row, 2);
    const bool isInt = std::holds_alternative<int>(range->fallback);
    if (isInt ? storage != SQLITE_INTEGER : storage != SQLITE_FLOAT && storage != SQLITE_NULL) {
        return false;
    }
    const double number = storage == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                 : sqlite3_column_double(row, 2);
    if (number >= range->low && number <= range->high) return false;
    const std::string held = storage == SQLITE_NULL ? "NaN" : ColumnText(row, 2);
    const auto bound = [isInt](double limit) {
        return isInt ? fmt::format("{}", static_cast<std::int64_t>(limit))
                     : fmt::format("{:g}", limit);
    };
    spdlog::warn(
        "store: key '{}' in {} holds {}, outside its range {} to {}; it reads as its "
        "default {}",
        key, file.string(), held, bound(range->low), bound(range->high),
        SqliteStore::Describe(range->fallback));
    values.insert_or_assign(key, range->fallback);
    return true;
}

// One row of (key, type, value) into `values`; a row that does not read as its type is left
// out with a warning.
void ReadRow(sqlite3_stmt* row, const fs::path& file, SqliteStore::Values& values) {
    std::string key = ColumnText(row, 0);
    const std::string type = ColumnText(row, 1);
    if (OutOfItsRange(row, key, type, file, values)) return;
    auto decoded = DecodeValue(row, type);
    if (auto* value = std::get_if<SqliteStore::Value>(&decoded)) {
        values.insert_or_assign(std::move(key), std::move(*value));
    } else {
        // The row stays in the file untouched; only this run does without it.
        spdlog::warn("store: ignoring key '{}' in {}: {}", key, file.string(),
                     std::get<std::string>(decoded));
    }
}

std::optional<OpenError> ReadValues(sqlite3* db, const fs::path& file,
                                    SqliteStore::Values& values) {
    int rc = SQLITE_OK;
    Statement select = Prepare(db, kSelectAll, rc);
    if (rc != SQLITE_OK) {
        return Failure(db, rc);
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        ReadRow(select.get(), file, values);
    }
    if (rc != SQLITE_DONE) {
        return Failure(db, rc);
    }
    return std::nullopt;
}

// Reading a file whose schema is not the store's runs its views, so the work is bounded: a
// relation that does not give all its rows within the bounds gives none.
constexpr int kKeptStepsPerCheck = 1000;
constexpr int kKeptChecks = 20000;  // twenty million virtual machine steps
constexpr int kKeptRows = 20000;    // a store holds tens of keys
constexpr int kKeptValueBytes = 16 << 20;

int SpendBudget(void* checks) { return ++*static_cast<int*>(checks) > kKeptChecks ? 1 : 0; }

// The columns of a table or view, in their order.
std::vector<std::string> ColumnsOf(sqlite3* db, const std::string& relation) {
    std::vector<std::string> columns;
    char* sql = sqlite3_mprintf("SELECT name FROM pragma_table_info(%Q)", relation.c_str());
    if (sql == nullptr) return columns;
    int rc = SQLITE_OK;
    Statement select = Prepare(db, sql, rc);
    sqlite3_free(sql);
    if (rc != SQLITE_OK) return columns;
    while (sqlite3_step(select.get()) == SQLITE_ROW) columns.push_back(ColumnText(select.get(), 0));
    return columns;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

// The query that reads a relation's rows as (key, type, value), by the names of its columns: the
// key is the column named "key" (or else the first), the type the one named "type" (or else the
// type each value is kept as), the value the one named "value" (or else the first other column).
// Empty when the relation has no column for the values.
std::string SalvageQuery(sqlite3* db, const std::string& relation) {
    const std::vector<std::string> columns = ColumnsOf(db, relation);
    const auto named = [&](std::string_view want) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (SameName(columns[i], want)) return i;
        }
        return std::nullopt;
    };
    if (columns.size() < 2) return {};
    const std::size_t key = named("key").value_or(0);
    std::optional<std::size_t> type = named("type");
    if (type == key) type.reset();
    std::optional<std::size_t> value = named("value");
    if (value == key || value == type) value.reset();
    for (std::size_t i = 0; i < columns.size() && !value; ++i) {
        if (i != key && i != type) value = i;
    }
    if (!value) return {};
    char* typeSql =
        type ? sqlite3_mprintf("\"%w\"", columns[*type].c_str())
             : sqlite3_mprintf(
                   "CASE typeof(\"%w\") WHEN 'integer' THEN 'int' WHEN 'real' THEN 'float' "
                   "WHEN 'text' THEN 'text' END",
                   columns[*value].c_str());
    char* sql = typeSql
                    ? sqlite3_mprintf("SELECT \"%w\", %s, \"%w\" FROM \"%w\"", columns[key].c_str(),
                                      typeSql, columns[*value].c_str(), relation.c_str())
                    : nullptr;
    std::string query = sql ? sql : "";
    sqlite3_free(sql);
    sqlite3_free(typeSql);
    return query;
}

bool ReadRelation(sqlite3* db, const std::string& name, const fs::path& file,
                  SqliteStore::Values& values) {
    const std::string sql = SalvageQuery(db, name);
    if (sql.empty()) return false;
    int rc = SQLITE_OK;
    Statement select = Prepare(db, sql.c_str(), rc);
    if (rc != SQLITE_OK) return false;  // not rows of keys and values
    int checks = 0;
    sqlite3_progress_handler(db, kKeptStepsPerCheck, SpendBudget, &checks);
    int rows = 0;
    while (rows <= kKeptRows && (rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        ++rows;
        ReadRow(select.get(), file, values);
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    return rc == SQLITE_DONE;
}

// The rows of a file whose schema changed: the relation named `kv` first (a table with another
// layout, or a view), then any other table or view (a renamed table), each read by the names of
// its columns (SalvageQuery); a key read once is not read again.
SqliteStore::Values KeepRows(sqlite3* db, const fs::path& file) {
    SqliteStore::Values kept;
    std::vector<std::string> names;
    {
        int rc = SQLITE_OK;
        Statement objects =
            Prepare(db,
                    "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                    "ORDER BY name <> 'kv', name",
                    rc);
        if (rc != SQLITE_OK) return kept;
        while (sqlite3_step(objects.get()) == SQLITE_ROW) {
            std::string name = ColumnText(objects.get(), 0);
            if (name.find('\0') == std::string::npos) names.push_back(std::move(name));
        }
    }
    const int lengthLimit = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kKeptValueBytes);
    for (const std::string& name : names) {
        SqliteStore::Values rows;
        if (!ReadRelation(db, name, file, rows)) continue;
        kept.merge(rows);  // keys already kept stay as they were
    }
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthLimit);
    return kept;
}

// A file SQLite reads but will not write (its header names a file format too new for it to
// write, say) passes every check that only reads, and even the start of a write transaction:
// only a write finds it. The probe writes the header's user version as it is, and rolls back.
std::optional<OpenError> CheckWritable(sqlite3* db) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        int version = 0;
        Statement read = Prepare(db, "PRAGMA user_version", rc);
        if (rc == SQLITE_OK && (rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            version = sqlite3_column_int(read.get(), 0);
            rc = SQLITE_OK;
        }
        read.reset();
        if (rc == SQLITE_OK) {
            const std::string write = "PRAGMA user_version = " + std::to_string(version);
            rc = sqlite3_exec(db, write.c_str(), nullptr, nullptr, nullptr);
        }
    }
    const int code = sqlite3_extended_errcode(db);
    std::optional<OpenError> error;
    if (rc != SQLITE_OK) {
        error = code == SQLITE_READONLY
                    ? OpenError{Problem::Unusable,
                                "SQLite reads it but will not write it: " + ErrorText(db, rc)}
                    : Failure(db, rc);
    }
    if (sqlite3_get_autocommit(db) == 0) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return error;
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
    // SQLite opens a file it may not write read-only, and every save would fail.
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
        return OpenError{Problem::Unavailable, "the file is read-only"};
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    Loaded loaded{std::move(db), {}};
    bool empty = false;
    if (auto error = CheckIntegrity(loaded.db.get())) {
        return *error;
    }
    if (auto error = CheckSchema(loaded.db.get(), empty)) {
        if (error->problem == Problem::Unusable) {
            error->kept = KeepRows(loaded.db.get(), file);
        }
        return *error;
    }
    auto error = CheckWritable(loaded.db.get());
    if (!error) error = Configure(loaded.db.get(), empty);
    const bool readBefore = !error;
    if (!error) error = ReadValues(loaded.db.get(), file, loaded.values);
    if (error) {
        if (error->problem == Problem::Unusable) {
            // The file holds the store's own table: whatever of it reads is kept.
            if (!readBefore) ReadValues(loaded.db.get(), file, loaded.values);
            error->kept = std::move(loaded.values);
        }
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

bool MoveIfPresent(const fs::path& from, const fs::path& to) {
    if (!Exists(from)) {
        return true;
    }
    if (const engine::Problem problem = engine::MoveOver(from, to)) {
        spdlog::error("store: {} {}", from.string(), problem.why());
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
    const fs::path aside = engine::SetAsideName(file, "corrupt");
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

bool IsLink(const fs::path& path) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

std::string LinkTarget(const fs::path& link) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? "somewhere it does not say" : target.string();
}

// SQLite writes through a symbolic link at the store's file names: the file it points to, out
// of the data folder perhaps, would be changed. The store never follows one: the link itself
// (never what it points to) is moved aside. A link in place of the store's file takes its side
// files with it, as a file moved aside does, and the store starts afresh; what the link points
// to stays untouched. Returns the problem when a link cannot be moved.
std::optional<std::string> MoveLinksAside(const fs::path& file) {
    const std::string never = "; the store never writes through a link";
    if (IsLink(file)) {
        const std::string link =
            file.string() + " is a symbolic link (to " + LinkTarget(file) + ")" + never;
        const Aside aside = MoveAside(file);
        if (!aside.file || !aside.journalsMoved) {
            return link + " and cannot move it aside; it stays as it is";
        }
        spdlog::error(
            "store: {}: moved the link to {}, what it points to is untouched, and "
            "starting with an empty store",
            link, aside.file->string());
        return std::nullopt;
    }
    for (const char* suffix : kSideFileSuffixes) {
        const fs::path side = WithSuffix(file, suffix);
        if (!IsLink(side)) continue;
        const std::string link =
            side.string() + " is a symbolic link (to " + LinkTarget(side) + ")" + never;
        const fs::path aside = engine::SetAsideName(side, "link");
        if (!MoveIfPresent(side, aside)) {
            return link + " and cannot move it aside; it stays as it is";
        }
        spdlog::error("store: {}: moved the link to {}, what it points to is untouched", link,
                      aside.string());
    }
    return std::nullopt;
}

// A save the file refuses for what it holds, rather than for the moment (a full disk, a lock,
// a value too long): every later save would fail the same way.
bool RefusedForWhatItHolds(int extendedCode) {
    if (extendedCode == SQLITE_READONLY) return true;  // the file's own header, not the system
    switch (extendedCode & 0xff) {
        case SQLITE_ERROR:  // the store's own statements no longer fit the file's schema
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
        case SQLITE_CONSTRAINT:  // a trigger or a constraint that the store does not create
        case SQLITE_MISMATCH:
            return true;
        default:
            return false;
    }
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

// The URI of a file SQLite reads as it is, without its journals and without locking: for a folder
// SQLite cannot make its shared-memory file in.
std::string ImmutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (const unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += fmt::format("%{:02X}", c);
        }
    }
    return uri + "?immutable=1";
}

std::variant<SqliteStore::Values, std::string> ReadOnce(const fs::path& file,
                                                        const std::string& name, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READONLY | flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) return ErrorText(db.get(), rc);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    SqliteStore::Values values;
    if (auto error = ReadValues(db.get(), file, values)) {
        // Not the store's own table: whatever holds its rows.
        SqliteStore::Values kept = KeepRows(db.get(), file);
        if (kept.empty()) return error->reason;
        return kept;
    }
    return values;
}

// The values of a store file read without writing anything: for a file the store cannot write.
std::variant<SqliteStore::Values, std::string> ReadWithoutWriting(const fs::path& file) {
    if (!Exists(file)) return std::string("there is no file");
    auto read = ReadOnce(file, file.string(), 0);
    if (std::holds_alternative<SqliteStore::Values>(read)) return read;
    // Without room or permission for the shared-memory file of its journal, SQLite reads the file
    // as it is only when the journal holds nothing that is not in the file yet.
    std::error_code ec;
    const auto journal = fs::file_size(WithSuffix(file, "-wal"), ec);
    if (!ec && journal > 0) return read;
    auto asItIs = ReadOnce(file, ImmutableUri(file), SQLITE_OPEN_URI);
    return std::holds_alternative<SqliteStore::Values>(asItIs) ? asItIs : read;
}

}  // namespace

void SqliteStore::CloseDatabase::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

std::unique_ptr<SqliteStore> SqliteStore::InMemory(const fs::path& file, Values values,
                                                   std::string whyNotSaved, bool retry) {
    auto kv = std::unique_ptr<SqliteStore>(new SqliteStore(file, nullptr, std::move(values)));
    kv->whyNotSaved_ = std::move(whyNotSaved);
    kv->retryOpen_ = retry;
    return kv;
}

std::unique_ptr<SqliteStore> SqliteStore::OpenReadOnly(const fs::path& dataDir,
                                                       const std::string& whyNotSaved) {
    const fs::path file = dataDir / kFileName;
    auto read = ReadWithoutWriting(file);
    if (auto* values = std::get_if<Values>(&read)) {
        spdlog::warn("store: {}: read the {} saved value(s) of {}; this run saves nothing",
                     whyNotSaved, values->size(), file.string());
        return InMemory(file, std::move(*values), whyNotSaved, false);
    }
    spdlog::warn("store: {}: {} cannot be read ({}); this run saves nothing", whyNotSaved,
                 file.string(), std::get<std::string>(read));
    return InMemory(file, {}, whyNotSaved, false);
}

std::string SqliteStore::PathProblem(const fs::path& dataDir) {
    std::error_code ec;
    fs::path folder = fs::absolute(dataDir, ec);
    // The path SQLite opens: it follows every link of the part that exists, as it opens a file.
    if (!ec) folder = fs::weakly_canonical(folder, ec);
    const std::string file = (ec ? dataDir : folder / kFileName).string();
    if (!ec && file.size() <= kLongestFilePath) return {};
    const std::string length = ec ? "too long for this system (" + ec.message() + ")"
                                  : fmt::format("{} characters long", file.size());
    return fmt::format(
        "the data folder {} is too deep for the store: the path of its {} from the root, "
        "with links followed, is {}, and the store can use one of at most {}",
        dataDir.string(), kFileName, length, kLongestFilePath);
}

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& dataDir) {
    const fs::path file = dataDir / kFileName;
    auto inMemory = [&file](const std::string& problem, Values values = {}) {
        spdlog::error("store: {}; settings are kept in memory for this run only", problem);
        return InMemory(file, std::move(values), problem, false);
    };

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        return inMemory("cannot create the data folder " + dataDir.string() + ": " + ec.message());
    }
    if (auto problem = MoveLinksAside(file)) {
        return inMemory(*problem);
    }
    LoadResult result = Load(file);
    std::optional<Values> kept;
    if (auto* error = std::get_if<OpenError>(&result)) {
        if (error->problem == Problem::Unavailable) {
            const std::string problem =
                file.string() + " is out of reach (" + error->reason + "); it stays as it is";
            // What it holds is still read, so the run starts from what was saved.
            auto read = ReadWithoutWriting(file);
            auto* values = std::get_if<Values>(&read);
            if (!values) return inMemory(problem);
            spdlog::error(
                "store: {}; read its {} saved value(s); settings are kept in memory until a save "
                "can write the file",
                problem, values->size());
            return InMemory(file, std::move(*values), problem, true);
        }
        kept = std::move(error->kept);
        const Aside aside = MoveAside(file);
        if (!aside.file) {
            return inMemory(file.string() + " is unusable (" + error->reason +
                                ") and cannot be moved aside; it stays as it is",
                            kept.value_or(Values{}));
        }
        const std::string moved = file.string() + " is unusable (" + error->reason +
                                  "); moved it to " + aside.file->string();
        if (!aside.journalsMoved) {
            return inMemory(moved + ", but not all of its journal files", kept.value_or(Values{}));
        }
        result = Load(file);
        if (const auto* fresh = std::get_if<OpenError>(&result)) {
            return inMemory(moved + ", but cannot create a fresh store (" + fresh->reason + ")",
                            kept.value_or(Values{}));
        }
        if (kept) {
            spdlog::error(
                "store: {} and kept {} key(s) that still read as the store's types in a "
                "fresh store",
                moved, kept->size());
        } else {
            spdlog::error("store: {} and starting with an empty store", moved);
        }
    }
    auto& loaded = std::get<Loaded>(result);
    auto kv = std::unique_ptr<SqliteStore>(new SqliteStore(
        file, Database(loaded.db.release()), kept ? std::move(*kept) : std::move(loaded.values)));
    if (kept) {
        // What was kept goes into the fresh file now; a failure leaves it pending.
        for (const auto& [key, value] : kv->values_) kv->changed_.insert(key);
        kv->Save();
    }
    return kv;
}

SqliteStore::SqliteStore(fs::path file, Database db, Values values)
    : file_(std::move(file)), db_(std::move(db)), values_(std::move(values)) {}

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
    Changed();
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
    Changed();
}

bool SqliteStore::Erase() {
    if (!db_ && !retryOpen_) {
        spdlog::warn("store: {}; nothing of {} was deleted", whyNotSaved_, file_.string());
        return false;
    }
    db_.reset();
    values_.clear();
    changed_.clear();
    saved_.clear();  // nothing this run saved is kept any more
    erased_ = true;
    Changed();
    bool removed = true;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::filesystem::path file = file_.string() + suffix;
        std::error_code ec;
        std::filesystem::remove(file, ec);
        if (ec) {
            spdlog::error("store: cannot remove {}: {}", file.string(), ec.message());
            removed = false;
        }
    }
    return removed;
}

bool SqliteStore::Save() {
    if (erased_) {
        spdlog::info("store: everything kept was deleted in this run; {} change(s) not saved",
                     changed_.size());
        return false;
    }
    if (!db_ && retryOpen_ && !changed_.empty()) {
        // The file may be within reach again (the disk has room again): only a store file that
        // opens as it is takes the changes.
        LoadResult again = Load(file_);
        if (auto* loaded = std::get_if<Loaded>(&again)) {
            db_ = Database(loaded->db.release());
            retryOpen_ = false;
            spdlog::info("store: {} can be written again", file_.string());
        }
    }
    if (!db_) {
        if (!saidNotSaved_) {
            spdlog::error("store: {}; {} change(s) not saved{}", whyNotSaved_, changed_.size(),
                          retryOpen_ ? ", and each later save tries again without saying so"
                                     : ", nor will any later save of this run be");
            saidNotSaved_ = true;
        }
        return false;
    }
    if (changed_.empty()) {
        return true;
    }
    const std::string changes = ChangesText();
    if (!changes.empty()) spdlog::debug("store: saving {}", changes);
    if (!WriteChanges()) {
        const int code = sqlite3_extended_errcode(db_.get());
        const std::string reason = sqlite3_errmsg(db_.get());
        if (sqlite3_get_autocommit(db_.get()) == 0) {
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (RefusedForWhatItHolds(code)) {
            return SaveToAFreshFile(reason);
        }
        if (!saidNotSaved_) {
            spdlog::error(
                "store: saving {} change(s) failed: {}; not saved yet: each later save tries "
                "again, and a later failure of this run is not said again",
                changed_.size(), reason);
            saidNotSaved_ = true;
        } else {
            spdlog::debug("store: saving {} change(s) failed again: {}", changed_.size(), reason);
        }
        return false;
    }
    Saved(changes);
    return true;
}

std::string SqliteStore::ChangesText() const {
    if (!spdlog::default_logger_raw()->should_log(spdlog::level::debug)) return {};
    nlohmann::json changes = nlohmann::json::object();
    for (const std::string& key : changed_) {
        const auto it = values_.find(key);
        if (it == values_.end()) {
            changes[key] = nullptr;
        } else {
            changes[key] = {
                TypeName(it->second),
                std::visit([](const auto& v) { return nlohmann::json(v); }, it->second)};
        }
    }
    return changes.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void SqliteStore::Saved(const std::string& changes) {
    for (const std::string& key : changed_) {
        const auto it = values_.find(key);
        saved_.insert_or_assign(
            key, it == values_.end() ? std::nullopt : std::optional<Value>(it->second));
    }
    changed_.clear();
    if (!changes.empty()) spdlog::debug("store: saved {}", changes);
}

std::variant<SqliteStore::Values, std::string> SqliteStore::ReadFile(const fs::path& dataDir) {
    return ReadWithoutWriting(dataDir / kFileName);
}

bool SqliteStore::SaveToAFreshFile(const std::string& reason) {
    const std::string refused = file_.string() + " refuses a save (" + reason + ")";
    db_.reset();
    const Aside aside = MoveAside(file_);
    if (!aside.file || !aside.journalsMoved) {
        spdlog::error(
            "store: {} and cannot be moved aside; {} change(s) not saved, settings are "
            "kept in memory for this run only",
            refused, changed_.size());
        return false;
    }
    const std::string moved = refused + "; moved it to " + aside.file->string();
    LoadResult fresh = Load(file_);
    if (const auto* error = std::get_if<OpenError>(&fresh)) {
        spdlog::error(
            "store: {}, but cannot create a fresh store ({}); settings are kept in "
            "memory for this run only",
            moved, error->reason);
        return false;
    }
    db_ = Database(std::get<Loaded>(fresh).db.release());
    for (const auto& [key, value] : values_) changed_.insert(key);
    const std::string changes = ChangesText();
    if (!changes.empty()) spdlog::debug("store: saving {}", changes);
    if (!WriteChanges()) {
        spdlog::error("store: {}, but saving to a fresh store failed too: {}", moved,
                      sqlite3_errmsg(db_.get()));
        if (sqlite3_get_autocommit(db_.get()) == 0) {
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    }
    Saved(changes);
    spdlog::error("store: {} and saved every value of this run, {} in all, to a fresh store", moved,
                  values_.size());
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
