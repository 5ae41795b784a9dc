/*
 * Helpers that let the store's tests prepare, damage and inspect database files without going
 * through the store. SaveSomeValues is the exception: it fills a file through the store itself,
 * and SavedText gives the text expected for each key.
 */
#include "StoreFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "platform/store/SqliteStore.h"

namespace store_test {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    // Binary mode keeps every byte as it is; a file that cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the function returns.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// += appends without a separator, where / would start a new path component.
fs::path WithSuffix(fs::path path, const char* suffix) { return path += suffix; }

void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // EXPECT rather than ASSERT, so the connection is still closed after failing SQL.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Letters repeat after 26 keys: k = 27 gives 'b' again, like k = 1.
std::string SavedText(int k) { return std::string(100, static_cast<char>('a' + k % 26)); }

void SaveSomeValues(const fs::path& folder) {
    auto kv = store::SqliteStore::Open(folder);
    for (int k = 0; k < kSavedKeys; ++k) {
        kv->SetString("saved" + std::to_string(k), SavedText(k));
    }
    ASSERT_TRUE(kv->Save());
}

std::vector<fs::path> MovedAside(const fs::path& folder) {
    std::vector<fs::path> moved;
    for (const auto& item : fs::directory_iterator(folder)) {
        const std::string name = item.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            moved.push_back(item.path());
        }
    }
    return moved;
}

fs::path SourceFile(const fs::path& relative) {
    // The build names each source by its full path, so this file's own name gives the tree.
    return fs::path(__FILE__).parent_path().parent_path().parent_path() / relative;
}

}  // namespace store_test
