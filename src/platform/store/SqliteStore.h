#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    // The longest path of the store's file SQLite opens, from the root with every symbolic link
    // followed: its own limit (512) less the room for the "-journal" it adds to the name.
    static constexpr std::size_t kLongestFilePath = 504;

    // Why the store could never use a file in `dataDir`, or empty: its path (made absolute, with
    // every link followed) would be longer than kLongestFilePath. Such a folder is refused before
    // anything is written, since every save in it would be lost.
    static std::string PathProblem(const std::filesystem::path& dataDir);

    // Never fails: an unusable file (damaged, not laid out as the store lays it out, or one
    // SQLite will read but not write) is moved aside and replaced by a fresh one; every key
    // whose row still reads as one of the store's types is first copied into it, unless the
    // file failed SQLite's integrity check. A symbolic link at the store's file names is moved
    // aside, never written through. A file out of reach (no permission, read-only, a full disk,
    // locked, a path SQLite cannot open) stays as it is; then, as whenever no file can be used,
    // the store keeps its values in memory and Save() returns false. What such a file holds is
    // still read when SQLite can read it, so the run starts from what was saved, and each later
    // Save() tries the file again: a disk that has room again takes the run's changes. The first
    // save that cannot be written says so; later ones of the run do not repeat it.
    //
    // A few keys have a range (the coins are never negative, the sound volume lies between 0
    // and 1): such a value outside it, read from the file, reads as the key's first-run
    // default, with a warning; the file keeps it until the key is written again.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& dataDir);

    // Reads the store's file in `dataDir` as Open() would (an unusable file's salvage included),
    // but never writes anything: every Save() returns false, and the first says `whyNotSaved`.
    // For a data folder another copy of the game is using.
    static std::unique_ptr<SqliteStore> OpenReadOnly(const std::filesystem::path& dataDir,
                                                     const std::string& whyNotSaved);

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

    Values Entries() const override { return values_; }
    // Closes the file and removes it with its journals. A store that writes nothing this run (a
    // second copy of the game reading a folder in use) removes nothing either.
    bool Erase() override;

    // False when the store could not use any file this run and keeps values in memory only.
    bool IsPersistent() const { return db_ != nullptr; }

    // What this run's saves wrote to the file, key by key: the value each key was last saved
    // with, or nothing for a key last deleted. With the log at debug level every save is also
    // said before it starts ("store: saving {...}") and once it is on disk ("store: saved
    // {...}"), each key with its [type, value] or null, so a check from outside can hold the
    // file to what the game saved.
    using Saves = std::map<std::string, std::optional<Value>, std::less<>>;
    const Saves& SavedThisRun() const { return saved_; }

    // The values of the store's file in `dataDir` as a fresh reader finds them, changing nothing;
    // or why it cannot read them.
    static std::variant<Values, std::string> ReadFile(const std::filesystem::path& dataDir);
    // A value as a log line shows it: 'text', or the number.
    static std::string Describe(const Value& value);

    // Every value now, by key, without a copy (the state digest reads it every frame).
    const Values& values() const { return values_; }

  private:
    struct CloseDatabase {
        void operator()(sqlite3* db) const;
    };
    using Database = std::unique_ptr<sqlite3, CloseDatabase>;

    SqliteStore(std::filesystem::path file, Database db, Values values);
    // A store kept in memory whose saves fail for `whyNotSaved`; with `retry`, each save first
    // tries to open the file again.
    static std::unique_ptr<SqliteStore> InMemory(const std::filesystem::path& file, Values values,
                                                 std::string whyNotSaved, bool retry);

    template <typename T>
    T Get(std::string_view key) const;
    void Set(std::string_view key, Value value);
    bool WriteChanges();
    // The changed keys as the log says them: {"key": [type, value] or null, ...}.
    std::string ChangesText() const;
    // After a save that reached the file: the changed keys go to saved_, and are no longer pending.
    void Saved(const std::string& changes);
    // After a save the file refused for what it holds: moves it aside and writes every value
    // of this run to a fresh file.
    bool SaveToAFreshFile(const std::string& reason);

    std::filesystem::path file_;
    Database db_;
    Values values_;
    // Keys set or deleted since the last successful save; absent from values_ means deleted.
    std::set<std::string, std::less<>> changed_;
    Saves saved_;
    // Without a file: why saves fail, whether a save tries to open the file again, and whether a
    // failed save has said so already.
    std::string whyNotSaved_;
    bool retryOpen_ = false;
    bool saidNotSaved_ = false;
    bool erased_ = false;  // Erase() ran: nothing is written again this run
};

}  // namespace store
