// What the store keeps of a file it cannot use as it is: a schema another program changed, a
// file SQLite reads but will not write, a file that starts refusing saves while the game runs,
// values outside their keys' ranges, and symbolic links at the store's file names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "SqliteHooks.h"
#include "StoreFiles.h"
#include "TempFolder.h"
#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using store::SqliteStore;
using store_test::ConnectionLimits;
using store_test::kSavedKeys;
using store_test::LimitedConnections;
using store_test::LogCapture;
using store_test::MovedAside;
using store_test::ReadAll;
using store_test::RunSql;
using store_test::SavedText;
using store_test::SaveSomeValues;
using store_test::TempFolder;
using ::testing::IsEmpty;
using ::testing::SizeIs;

void ExpectTheSavedGame(const store::KeyValueStore& kv) {
    for (int k = 0; k < kSavedKeys; ++k) {
        const std::string key = "saved" + std::to_string(k);
        ASSERT_EQ(kv.GetString(key), SavedText(k)) << key;
    }
}

// ---------------------------------------------------------------------------------------------
// A schema another program changed: the file moves aside, every row that still reads comes
// along into the fresh store.

struct SchemaChange {
    const char* name;
    const char* sql;
    const char* reason;  // what the line says the store does not create
};

const std::vector<SchemaChange> kSchemaChanges = {
    {"ExtraColumn", "ALTER TABLE kv ADD COLUMN note TEXT;", "table 'kv'"},
    {"ExtraTableWithATrigger",
     "CREATE TABLE log (entry); "
     "CREATE TRIGGER logged AFTER INSERT ON kv BEGIN INSERT INTO log VALUES (new.key); END;",
     "table 'log'"},
    {"TriggerThatRefusesEveryWrite",
     "CREATE TRIGGER frozen BEFORE INSERT ON kv "
     "BEGIN SELECT RAISE(ABORT, 'the store is frozen'); END;",
     "trigger 'frozen'"},
    {"ViewNamedKv",
     "ALTER TABLE kv RENAME TO saved; CREATE VIEW kv AS SELECT key, type, value FROM saved;",
     "table 'saved'"},
    {"RenamedTable", "ALTER TABLE kv RENAME TO settings;", "table 'settings'"},
    {"MissingPrimaryKey",
     "CREATE TABLE copy (key TEXT NOT NULL, type TEXT NOT NULL, value); "
     "INSERT INTO copy SELECT * FROM kv; DROP TABLE kv; ALTER TABLE copy RENAME TO kv;",
     "table 'kv'"},
    {"AnotherTableBesideIt", "CREATE TABLE unrelated (x);", "table 'unrelated'"},
};

void PrintTo(const SchemaChange& change, std::ostream* out) { *out << change.name; }

class SqliteStoreSchemaChange : public ::testing::TestWithParam<SchemaChange> {};

TEST_P(SqliteStoreSchemaChange, FileMovesAsideAndEveryReadableKeyIsKept) {
    LimitedConnections bounded(ConnectionLimits{.boundedWork = true});
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    SaveSomeValues(folder.Path());
    RunSql(file, GetParam().sql);
    const std::string changed = ReadAll(file);

    {
        LogCapture log;
        auto kv = SqliteStore::Open(folder.Path());
        ASSERT_TRUE(kv->IsPersistent());
        const auto moved = MovedAside(folder.Path());
        ASSERT_THAT(moved, SizeIs(1));
        EXPECT_TRUE(ReadAll(moved[0]) == changed);
        EXPECT_TRUE(log.HasLine(spdlog::level::err,
                                {file.string(), "does not create its", GetParam().reason,
                                 moved[0].string(), "kept 200 key(s)"}));
        ExpectTheSavedGame(*kv);
        kv->SetInt("CharacterSelected", 4);
        ASSERT_TRUE(kv->Save());
    }
    LogCapture log;
    auto reopened = SqliteStore::Open(folder.Path());
    EXPECT_FALSE(log.HasLine(spdlog::level::err, {}));
    ExpectTheSavedGame(*reopened);
    EXPECT_EQ(reopened->GetInt("CharacterSelected"), 4);
    EXPECT_THAT(MovedAside(folder.Path()), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(Variants, SqliteStoreSchemaChange, ::testing::ValuesIn(kSchemaChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Store files that SQLite reads but will not write (their header names a file format version
// too new for it to write): found by fuzzing the store. They opened as usable, every save
// failed, and nothing the player changed was kept again.

struct RefusedFile {
    const char* fixture;  // in the store's fuzz corpus
    bool levelReadable;   // the fuzzer left the row of "LevelNo" readable
};

const std::vector<RefusedFile> kRefusedFiles = {
    {"refuses-writes-version-34.sqlite3", true},
    {"refuses-writes-version-182.sqlite3", false},
};

void PrintTo(const RefusedFile& file, std::ostream* out) { *out << file.fixture; }

class SqliteStoreRefusedFile : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(SqliteStoreRefusedFile, FoundAtOpenMovedAsideAndWhatReadIsSaved) {
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    const std::string damaged =
        ReadAll(store_test::SourceFile(fs::path("tests/fuzz/corpus/store") / GetParam().fixture));
    ASSERT_FALSE(damaged.empty());
    store_test::WriteAll(file, damaged);

    {
        LogCapture log;
        auto kv = SqliteStore::Open(folder.Path());
        ASSERT_TRUE(kv->IsPersistent());
        const auto moved = MovedAside(folder.Path());
        ASSERT_THAT(moved, SizeIs(1));
        EXPECT_TRUE(ReadAll(moved[0]) == damaged);
        EXPECT_TRUE(log.HasLine(spdlog::level::err,
                                {file.string(), "will not write", moved[0].string(), "kept"}));
        EXPECT_EQ(kv->GetString("Name"), "Ada");
        EXPECT_EQ(kv->GetFloat("Sound"), 0.25f);
        EXPECT_EQ(kv->HasKey("LevelNo"), GetParam().levelReadable);

        kv->SetInt("LevelNo", 7);
        kv->SetString("Guest", "Sam");
        kv->DeleteKey("Sound");
        ASSERT_TRUE(kv->Save());
    }
    auto again = SqliteStore::Open(folder.Path());
    ASSERT_TRUE(again->IsPersistent());
    EXPECT_EQ(again->GetInt("LevelNo"), 7);
    EXPECT_EQ(again->GetString("Guest"), "Sam");
    EXPECT_EQ(again->GetString("Name"), "Ada");
    EXPECT_FALSE(again->HasKey("Sound"));
    EXPECT_THAT(MovedAside(folder.Path()), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(FuzzFindings, SqliteStoreRefusedFile, ::testing::ValuesIn(kRefusedFiles),
                         [](const auto& info) {
                             std::string name = info.param.fixture;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// A file another program changes while the game runs, so that it refuses every save: the first
// failed save moves it aside and writes everything of this run to a fresh file.

struct ChangeWhileOpen {
    const char* name;
    const char* sql;
};

const std::vector<ChangeWhileOpen> kChangesWhileOpen = {
    {"TriggerRefusesEveryWrite",
     "CREATE TRIGGER frozen BEFORE INSERT ON kv "
     "BEGIN SELECT RAISE(ABORT, 'the store is frozen'); END; "
     "CREATE TRIGGER stuck BEFORE UPDATE ON kv "
     "BEGIN SELECT RAISE(ABORT, 'the store is frozen'); END;"},
    {"TableIsGone", "ALTER TABLE kv RENAME TO elsewhere;"},
};

void PrintTo(const ChangeWhileOpen& change, std::ostream* out) { *out << change.name; }

class SqliteStoreRefusesWhileOpen : public ::testing::TestWithParam<ChangeWhileOpen> {};

TEST_P(SqliteStoreRefusesWhileOpen, FirstFailedSaveMovesItAsideAndSavesEverything) {
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    SaveSomeValues(folder.Path());
    {
        auto kv = SqliteStore::Open(folder.Path());
        ASSERT_TRUE(kv->IsPersistent());
        kv->SetInt("Coins", 500);
        kv->DeleteKey("saved7");
        RunSql(file, GetParam().sql);

        LogCapture log;
        ASSERT_TRUE(kv->Save());
        const auto moved = MovedAside(folder.Path());
        ASSERT_THAT(moved, SizeIs(1));
        EXPECT_TRUE(log.HasLine(
            spdlog::level::err,
            {file.string(), "refuses a save", moved[0].string(), "saved every value of this run"}));
        kv->SetInt("GamePlay", 1);
        ASSERT_TRUE(kv->Save());
    }
    auto again = SqliteStore::Open(folder.Path());
    EXPECT_EQ(again->GetInt("Coins"), 500);
    EXPECT_EQ(again->GetInt("GamePlay"), 1);
    EXPECT_FALSE(again->HasKey("saved7"));
    EXPECT_EQ(again->GetString("saved199"), SavedText(199));
    EXPECT_THAT(MovedAside(folder.Path()), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(Changes, SqliteStoreRefusesWhileOpen,
                         ::testing::ValuesIn(kChangesWhileOpen),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Values outside their keys' ranges: the file stays; the value reads as the key's default.

struct OutOfRange {
    const char* name;
    const char* key;
    const char* type;
    const char* value;         // SQL
    SqliteStore::Value reads;  // what the key reads as afterwards
    const char* warning;       // part of the warning
};

const std::vector<OutOfRange> kOutOfRange = {
    {"NegativeCoins", "Coins", "int", "-5", 100,
     "holds -5, outside its range 0 to 2147483647; it reads as its default 100"},

    {"HugeSoundVolume", "soundVolume", "float", "1e308", 1.0f, "outside its range 0 to 1"},
    {"NegativeSoundVolume", "soundVolume", "float", "-0.5", 1.0f, "holds -0.5"},
    {"SoundVolumeNaN", "soundVolume", "float", "NULL", 1.0f, "holds NaN"},
    // A key without a range keeps its value; one beyond what its type holds is left out. Any
    // "musicVolume" but 1 means sound off, so it has no range.
    {"KeyWithoutARange", "Skip", "int", "-5", -5, ""},
    {"MusicVolumeOfSeven", "musicVolume", "int", "7", 7, ""},
    {"IntBeyondItsType", "Day1Reward", "int", "1099511627776", 0,
     "1099511627776 is outside the range of type 'int'"},
};

void PrintTo(const OutOfRange& row, std::ostream* out) { *out << row.name; }

class SqliteStoreOutOfRange : public ::testing::TestWithParam<OutOfRange> {};

TEST_P(SqliteStoreOutOfRange, FileStaysAndTheValueReadsAsItsDefault) {
    const OutOfRange& row = GetParam();
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    SaveSomeValues(folder.Path());
    const std::string sql = std::string("INSERT INTO kv (key, type, value) VALUES ('") + row.key +
                            "', '" + row.type + "', " + row.value + ");";
    RunSql(file, sql.c_str());

    LogCapture log;
    auto kv = SqliteStore::Open(folder.Path());
    EXPECT_THAT(MovedAside(folder.Path()), IsEmpty());
    ExpectTheSavedGame(*kv);
    if (const int* i = std::get_if<int>(&row.reads)) {
        EXPECT_EQ(kv->GetInt(row.key), *i);
    } else {
        EXPECT_EQ(kv->GetFloat(row.key), std::get<float>(row.reads));
    }
    if (*row.warning != '\0') {
        EXPECT_TRUE(log.HasLine(spdlog::level::warn,
                                {std::string("'") + row.key + "'", file.string(), row.warning}));
    } else {
        EXPECT_FALSE(log.HasLine(spdlog::level::warn, {}));
    }

    // The file keeps what it held until the key is written again.
    kv->SetInt("GamePlay", 1);
    ASSERT_TRUE(kv->Save());
    kv.reset();
    LogCapture again;
    auto reopened = SqliteStore::Open(folder.Path());
    if (*row.warning != '\0') {
        EXPECT_TRUE(again.HasLine(spdlog::level::warn, {std::string("'") + row.key + "'"}));
    }
    EXPECT_EQ(reopened->GetInt("GamePlay"), 1);
}

INSTANTIATE_TEST_SUITE_P(Values, SqliteStoreOutOfRange, ::testing::ValuesIn(kOutOfRange),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Symbolic links at the store's file names are never written through: the link moves aside,
// what it points to stays as it was, and the store saves in a file of its own.

struct Link {
    const char* name;
    const char* linkName;  // in the data folder
    bool targetIsAStore;   // the link points to a saved store outside the data folder
    bool savedGameStays;   // the data folder's own store is still read
};

const std::vector<Link> kLinks = {
    {"StoreFileToAFileOutside", "store.sqlite3", false, false},
    {"StoreFileToAStoreOutside", "store.sqlite3", true, false},
    {"StoreFileDangling", "store.sqlite3", false, false},
    {"JournalToAFileOutside", "store.sqlite3-wal", false, true},
    {"SharedMemoryToAFileOutside", "store.sqlite3-shm", false, true},
    {"RollbackJournalToAFileOutside", "store.sqlite3-journal", false, true},
};

void PrintTo(const Link& link, std::ostream* out) { *out << link.name; }

class SqliteStoreLink : public ::testing::TestWithParam<Link> {};

TEST_P(SqliteStoreLink, LinkMovesAsideAndItsTargetIsUntouched) {
    const Link& row = GetParam();
    TempFolder folder;
    const fs::path dataDir = folder.Path() / "data";
    const fs::path outside = folder.Path() / "outside";
    SaveSomeValues(dataDir);
    fs::create_directories(outside);
    fs::path target = outside / "precious.txt";
    if (row.targetIsAStore) {
        SaveSomeValues(outside);
        target = outside / SqliteStore::kFileName;
    } else if (std::string(row.name).find("Dangling") == std::string::npos) {
        store_test::WriteAll(target, "a file outside the data folder");
    }
    const fs::path link = dataDir / row.linkName;
    fs::remove(link);
    fs::create_symlink(target, link);
    const std::string before = ReadAll(target);
    const bool targetExisted = fs::exists(target);

    {
        LogCapture log;
        auto kv = SqliteStore::Open(dataDir);
        ASSERT_TRUE(kv->IsPersistent());
        EXPECT_TRUE(log.HasLine(spdlog::level::err,
                                {link.string(), "symbolic link", target.string(), "never writes"}));
        if (row.savedGameStays) {
            ExpectTheSavedGame(*kv);
        }
        kv->SetInt("CharacterSelected", 2);
        ASSERT_TRUE(kv->Save());
    }
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(fs::exists(target), targetExisted);
    EXPECT_TRUE(ReadAll(target) == before);
    bool linkKept = false;
    for (const auto& item : fs::directory_iterator(dataDir)) {
        if (fs::is_symlink(item.symlink_status()) && fs::read_symlink(item.path()) == target) {
            linkKept = true;
        }
    }
    EXPECT_TRUE(linkKept) << "the link itself is kept aside";

    auto again = SqliteStore::Open(dataDir);
    EXPECT_EQ(again->GetInt("CharacterSelected"), 2);
    if (row.savedGameStays) ExpectTheSavedGame(*again);
    EXPECT_TRUE(ReadAll(target) == before);
}

INSTANTIATE_TEST_SUITE_P(Links, SqliteStoreLink, ::testing::ValuesIn(kLinks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
