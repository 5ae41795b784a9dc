#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/store/KeyValueStore.h"

struct sqlite3;

namespace store {

// The key-value store kept in `store.sqlite3` in the data folder.
//
// Every value is read into memory when the store opens; Set/Delete change only memory and
// Save() writes the changed keys in one transaction (WAL journal, synchronous=FULL), so a
// process killed mid-save leaves either all old or all new values on disk.
class SqliteStore final : public KeyValueStore {
  public:
    static constexpr std::string_view kFileName = "store.sqlite3";

    // Never fails: an unusable file (damaged, not laid out as the store lays it out, or one
    // SQLite will read but not write) is moved aside and replaced by a fresh one; every key
    // whose row still reads as one of the store's types is first copied into it, unless the
    // file failed SQLite's integrity check. A symbolic link at the store's file names is moved
    // aside, never written through. A file out of reach (no permission, read-only, locked, a
    // path SQLite cannot open) stays as it is; then, as whenever no file can be used, the store
    // keeps its values in memory only and Save() returns false.
    //
    // A few keys have a range (the coins are never negative, the sound volume lies between 0
    // and 1): such a value outside it, read from the file, reads as the key's first-run
    // default, with a warning; the file keeps it until the key is written again.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& dataDir);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    int GetInt(std::string_view key) const override;
    float GetFloat(std::string_view key) const override;
    std::string GetString(std::string_view key) const override;

    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;

    // A save that the file refuses for what it holds (one SQLite reads but will not write, or
    // finds damaged) moves the file aside and writes every value of this run, the ones read at
    // open included, to a fresh file; it then returns true.
    bool Save() override;

    // False when the store could not use any file this run and keeps values in memory only.
    bool IsPersistent() const { return db_ != nullptr; }

    // A stored value; the alternative held is the type it was written with.
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    // Every value now, by key.
    const Values& values() const { return values_; }

  private:
    struct CloseDatabase {
        void operator()(sqlite3* db) const;
    };
    using Database = std::unique_ptr<sqlite3, CloseDatabase>;

    SqliteStore(std::filesystem::path file, Database db, Values values);

    template <typename T>
    T Get(std::string_view key) const;
    void Set(std::string_view key, Value value);
    bool WriteChanges();
    // After a save the file refused for what it holds: moves it aside and writes every value
    // of this run to a fresh file.
    bool SaveToAFreshFile(const std::string& reason);

    std::filesystem::path file_;
    Database db_;
    Values values_;
    // Keys set or deleted since the last successful save; absent from values_ means deleted.
    std::set<std::string, std::less<>> changed_;
};

}  // namespace store
