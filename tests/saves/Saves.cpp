/*
 * Plays the game on a data folder and reads or edits the SQLite store found there, with a new
 * connection for each read or edit. A test usually plays once to make the store, changes it by
 * SQL, plays again and compares the keys. The environment holder is separate and affects programs
 * started during its lifetime.
 */
#include "Saves.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>

namespace saves_test {

namespace fs = std::filesystem;

// Only the pointer `name` is kept, so its string must outlive the object: the destructor uses it
// again.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied before setenv, which may overwrite the text getenv points to. No value means the
    // variable was unset, which is not the same as set to an empty string.
    if (const char* before = std::getenv(name)) before_ = before;
    ::setenv(name, value.c_str(), 1);
}
// The value from before comes back (TMPDIR above all: the test program's folders live under it).
ScopedEnv::~ScopedEnv() {
    if (before_) {
        ::setenv(name_, before_->c_str(), 1);
    } else {
        ::unsetenv(name_);
    }
}

fs::path Tool(const std::string& name) {
    const char* build = std::getenv("PC_BINARY_DIR");
    return fs::path(build ? build : ".") / "tools" / name;
}

cli_test::Outcome Play(const std::vector<std::string>& args, const fs::path& folder) {
    fs::create_directories(folder);
    return cli_test::Program(args, folder).Wait();
}

std::vector<std::pair<std::string, std::string>> StoredKeys(const fs::path& dataDir) {
    std::vector<std::pair<std::string, std::string>> keys;
    const fs::path file = dataDir / "store.sqlite3";
    if (!fs::exists(file)) return keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* select = nullptr;
        // The order by key lets two results be compared with ==. A table or column of another name
        // fails here and gives an empty list.
        if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM kv ORDER BY key", -1, &select,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW) {
                const auto text = [select](int column) {
                    const auto* t = sqlite3_column_text(select, column);
                    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
                };
                keys.emplace_back(text(0), text(1) + " " + text(2));
            }
        }
        sqlite3_finalize(select);
    }
    sqlite3_close_v2(db);
    return keys;
}

std::string Stored(const fs::path& dataDir, const std::string& key) {
    for (const auto& [k, v] : StoredKeys(dataDir)) {
        if (k == key) return v;
    }
    return {};
}

void RunSql(const fs::path& dataDir, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir / "store.sqlite3").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // Statements run in order up to the first that fails; those before it stay in effect unless
    // `sql` opened a transaction.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close_v2(db);
}

fs::path PathOfLength(const fs::path& base, std::size_t length) {
    fs::path path = base;
    while (path.string().size() + 1 < length) {
        // Each part costs its slash too; a rest of one character could hold no part.
        const std::size_t need = length - path.string().size() - 1;
        std::size_t part = std::min<std::size_t>(need, 200);
        // With 201 characters needed, a part of 200 would leave one, too few for a slash and a
        // name; 199 leaves room for "/d".
        if (need > part && need - part == 1) --part;
        path /= std::string(part, 'd');
    }
    EXPECT_EQ(path.string().size(), length);
    return path;
}

}  // namespace saves_test
