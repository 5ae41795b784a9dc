/*
 * Brings a saved store into a bad state and checks what opening or saving does next. A table row
 * supplies the step that spoils things; the parameterized test around it saves known values first,
 * opens the store under the bad conditions, and opens it once more to see what reached the disk.
 * The expected outcome depends on the trouble: a damaged file moves aside for a fresh one, a
 * single bad row is skipped, a store out of reach is left alone, and a failed save can be
 * repeated. A LogCapture or LimitedConnections must exist before the Open it is to affect.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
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
using store_test::LimitedConnections;
using store_test::LogCapture;
using store_test::MovedAside;
using store_test::ReadAll;
using store_test::RunSql;
using store_test::SaveSomeValues;
using store_test::TempFolder;
using store_test::WithSuffix;
using store_test::WriteAll;
using ::testing::SizeIs;

// Reads four bytes, highest first: 00 00 01 02 gives 258. The cast to unsigned char keeps a byte
// from 0x80 up from turning negative and filling the high bits; at() throws when the bytes end too
// early.
std::size_t BigEndian32(const std::string& bytes, std::size_t offset) {
    std::size_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    }
    return value;
}

// The generator starts from the same seed on each call, so equal sizes give equal bytes. The
// recovery test relies on this to recognise its own garbage later without keeping a copy.
std::string Garbage(std::size_t size) {
    std::mt19937 random(1234);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

struct Damage {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    // Changes the saved file in place. A failed ASSERT_ in here ends only this call; the test that
    // called it runs on.
    std::function<void(const fs::path& file)> apply;
};

const std::vector<Damage> kDamages = {
    {"GarbageOverTheWholeFile",
     [](const fs::path& file) { WriteAll(file, Garbage(fs::file_size(file))); }},
    {"GarbageOverOnePageInTheMiddle",
     [](const fs::path& file) {
         std::string bytes = ReadAll(file);
         const std::size_t page = 4096;
         ASSERT_GT(bytes.size(), 4 * page);
         // Overwrites bytes 8192 to 12287, which is page 3, as SQLite counts pages from 1. The
         // size check above makes sure that pages follow it.
         bytes.replace(2 * page, page, Garbage(page));
         WriteAll(file, bytes);
     }},
    // Pages freed by deleted keys: reading the values never touches them; only the integrity
    // check finds the damage.
    {"GarbageOverAFreedPage",
     [](const fs::path& file) {
         RunSql(file, "DELETE FROM kv WHERE key <> 'saved0'");
         std::string bytes = ReadAll(file);
         const std::size_t page = 4096;
         // SQLite's file header keeps the number of the first free-list page at offset 32, or 0
         // when no page is free. Page 5, for example, starts at byte 4 * 4096 = 16384; a 0 would
         // make the subtraction below wrap round, and page 1 holds the header itself.
         const std::size_t firstFreedPage = BigEndian32(bytes, 32);
         ASSERT_GT(firstFreedPage, 1u);
         bytes.replace((firstFreedPage - 1) * page, page, Garbage(page));
         WriteAll(file, bytes);
     }},
    {"TruncatedInsideTheHeader", [](const fs::path& file) { fs::resize_file(file, 60); }},
    {"TruncatedToHalf",
     [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
    {"TextFile", [](const fs::path& file) { WriteAll(file, "PlayerInfo=1\nCoins=500\n"); }},
    // Files whose schema is not the store's and that hold no row of it: each would fail every
    // save or hang the start. (Schema changes that keep the rows are SqliteStoreSchemaChange.)
    {"DatabaseWithAnotherLayout",
     [](const fs::path& file) {
         RunSql(file, "DROP TABLE kv; CREATE TABLE kv (name TEXT, number INTEGER);");
     }},
    {"ViewOnAnEndlessQuery",
     [](const fs::path& file) {
         // Creating the view does not run its query. Reading it yields key1, key2 and so on
         // without end, so a store that tries is stopped only by the boundedWork limit of the
         // test.
         RunSql(file,
                "DROP TABLE kv; CREATE VIEW kv AS "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                "SELECT 'key' || i AS key, 'int' AS type, i AS value FROM n;");
     }},
};

// GoogleTest finds this by the argument's type and prints the name for a parameter instead of its
// raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class SqliteStoreRecovery : public ::testing::TestWithParam<Damage> {};

TEST_P(SqliteStoreRecovery, UnusableFileIsMovedAsideAndAFreshStoreWorks) {
    LimitedConnections bounded(ConnectionLimits{.boundedWork = true});
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    SaveSomeValues(folder.Path());
    GetParam().apply(file);
    // Left-overs of a crashed run; replayed into a fresh file they would damage it.
    WriteAll(WithSuffix(file, "-wal"), Garbage(4096));
    WriteAll(WithSuffix(file, "-shm"), Garbage(4096));
    // Read after the damage is done, to be compared with the file that was moved aside.
    const std::string damaged = fs::is_regular_file(file) ? ReadAll(file) : "";

    LogCapture log;
    {
        // The block closes the store before it is opened again below, so the second Open has to
        // read its values from the disk.
        auto kv = SqliteStore::Open(folder.Path());
        ASSERT_TRUE(kv->IsPersistent());

        const auto moved = MovedAside(folder.Path());
        ASSERT_THAT(moved, SizeIs(1));
        EXPECT_THAT(moved[0].filename().string(),
                    ::testing::MatchesRegex(R"(store\.sqlite3\.corrupt-[0-9]{8}T[0-9]{6}Z)"));
        EXPECT_TRUE((fs::is_regular_file(moved[0]) ? ReadAll(moved[0]) : "") == damaged);
        EXPECT_TRUE(log.HasLine(spdlog::level::err, {file.string(), moved[0].string()}));
        // The fresh store may have a -wal and a -shm of its own, so the contents are compared;
        // that the files exist would prove nothing.
        EXPECT_FALSE(ReadAll(WithSuffix(file, "-wal")) == Garbage(4096));
        EXPECT_FALSE(ReadAll(WithSuffix(file, "-shm")) == Garbage(4096));

        // Expected even for GarbageOverAFreedPage, where the row of saved0 is still whole in the
        // damaged file: this kind of damage carries no key over.
        EXPECT_FALSE(kv->HasKey("saved0"));
        kv->SetInt("settingsDone110", 1);
        ASSERT_TRUE(kv->Save());
    }
    auto reopened = SqliteStore::Open(folder.Path());
    EXPECT_EQ(reopened->GetInt("settingsDone110"), 1);
    EXPECT_THAT(MovedAside(folder.Path()), SizeIs(1));
}

INSTANTIATE_TEST_SUITE_P(Damages, SqliteStoreRecovery, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStoreRecovery, SecondDamageDoesNotReplaceTheFirstMovedFile) {
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    // The first pass leaves the first damaged file in place; the Open of the second pass moves it
    // aside before the second text is written, and the Open after the loop moves that one. Both
    // moves can fall into the same second, so a name made from the time alone would not keep them
    // apart.
    for (const char* content : {"first damaged file", "second damaged file"}) {
        SqliteStore::Open(folder.Path());
        WriteAll(file, content);
    }
    SqliteStore::Open(folder.Path());

    std::vector<std::string> contents;
    for (const auto& moved : MovedAside(folder.Path())) {
        contents.push_back(ReadAll(moved));
    }
    EXPECT_THAT(contents,
                ::testing::UnorderedElementsAre("first damaged file", "second damaged file"));
}

// A single unreadable row costs only that key; the file and every other key stay.
TEST(SqliteStoreRecovery, RowWithAValueOfTheWrongKindIsSkipped) {
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    SaveSomeValues(folder.Path());
    // saved1 now claims to be an int while its value is still text, and saved2 names a type the
    // store does not know.
    RunSql(file,
           "UPDATE kv SET type = 'int' WHERE key = 'saved1'; "
           "UPDATE kv SET type = 'colour' WHERE key = 'saved2';");

    LogCapture log;
    auto kv = SqliteStore::Open(folder.Path());
    EXPECT_THAT(MovedAside(folder.Path()), ::testing::IsEmpty());
    EXPECT_FALSE(kv->HasKey("saved1"));
    EXPECT_FALSE(kv->HasKey("saved2"));
    EXPECT_TRUE(log.HasLine(spdlog::level::warn, {"'saved1'"}));
    EXPECT_TRUE(log.HasLine(spdlog::level::warn, {"'saved2'", "colour"}));
    EXPECT_EQ(kv->GetString("saved0"), std::string(100, 'a'));
    EXPECT_EQ(kv->GetString("saved3"), std::string(100, 'd'));

    kv->SetInt("saved1", 4);
    ASSERT_TRUE(kv->Save());
    // kv is still open here, so a second store reads the file beside it.
    EXPECT_EQ(SqliteStore::Open(folder.Path())->GetInt("saved1"), 4);
}

// A regular file stands where the folder should be, so no store file can be created below it. Open
// must still return a store that works, and Save must report the failure instead of pretending.
TEST(SqliteStoreRecovery, WithoutAUsableFolderValuesLiveInMemoryOnly) {
    TempFolder folder;
    const fs::path notAFolder = folder.Path() / "data";
    WriteAll(notAFolder, "a file where the data folder should be");

    LogCapture log;
    auto kv = SqliteStore::Open(notAFolder);
    ASSERT_NE(kv, nullptr);
    EXPECT_FALSE(kv->IsPersistent());
    EXPECT_TRUE(log.HasLine(spdlog::level::err, {notAFolder.string()}));

    kv->SetInt("musicVolume", 1);
    kv->SetString("CurrentText", "hello");
    EXPECT_EQ(kv->GetInt("musicVolume"), 1);
    EXPECT_EQ(kv->GetString("CurrentText"), "hello");
    EXPECT_FALSE(kv->Save());
    EXPECT_TRUE(log.HasLine(spdlog::level::err, {"not saved"}));
    EXPECT_EQ(ReadAll(notAFolder), "a file where the data folder should be");
}

}  // namespace

struct OutOfReach {
    const char* name;
    // True when the case relies on permission bits, which root ignores; the test is then skipped
    // for root.
    bool needsFilePermissions;
    // Puts the store saved in `folder`/data out of reach; returns the data folder the game
    // then uses.
    std::function<fs::path(const fs::path& folder)> apply;
    // What a player does to bring the store back to `folder`/data.
    std::function<void(const fs::path& folder)> reachAgain;
};

// Each step adds 26 characters, separator included: a folder path of 20 grows to 618 in 23 steps.
// That is beyond the 512 bytes SQLite's Unix file layer accepts, while each single name stays
// short enough for the file system. The result depends only on the argument, so apply and
// reachAgain arrive at the same place.
fs::path LongDataDir(const fs::path& folder) {
    fs::path deep = folder;
    while (deep.string().size() < 600) {
        deep /= "a-folder-with-a-long-name";
    }
    return deep / "data";
}

const std::vector<OutOfReach> kOutOfReach = {
    {"UnreadableFile", true,
     [](const fs::path& folder) {
         fs::permissions(folder / "data" / SqliteStore::kFileName, fs::perms::none);
         return folder / "data";
     },
     [](const fs::path& folder) {
         fs::permissions(folder / "data" / SqliteStore::kFileName,
                         fs::perms::owner_read | fs::perms::owner_write);
     }},
    {"PathLongerThanSqliteAccepts", false,
     [](const fs::path& folder) {
         // Only the parent is created, because the rename brings the data folder itself.
         fs::create_directories(LongDataDir(folder).parent_path());
         fs::rename(folder / "data", LongDataDir(folder));
         return LongDataDir(folder);
     },
     [](const fs::path& folder) { fs::rename(LongDataDir(folder), folder / "data"); }},
    {"DirectoryInItsPlace", false,
     [](const fs::path& folder) {
         const fs::path file = folder / "data" / SqliteStore::kFileName;
         fs::rename(file, folder / "kept-elsewhere");
         fs::create_directory(file);
         return folder / "data";
     },
     [](const fs::path& folder) {
         const fs::path file = folder / "data" / SqliteStore::kFileName;
         // Open must have left the directory alone. fs::remove throws if it is not empty, so a
         // file put inside it would show up as well.
         ASSERT_TRUE(fs::is_directory(file));
         fs::remove(file);
         fs::rename(folder / "kept-elsewhere", file);
     }},
};

void PrintTo(const OutOfReach& outOfReach, std::ostream* out) { *out << outOfReach.name; }

class SqliteStoreOutOfReach : public ::testing::TestWithParam<OutOfReach> {};

TEST_P(SqliteStoreOutOfReach, FileStaysAsItIsAndValuesLiveInMemory) {
    if (GetParam().needsFilePermissions && geteuid() == 0) {
        GTEST_SKIP() << "root reads every file whatever its permissions";
    }
    TempFolder folder;
    SaveSomeValues(folder.Path() / "data");
    // Not always folder/data: the long path case moves the data folder and returns its new place.
    const fs::path dataDir = GetParam().apply(folder.Path());
    const fs::path file = dataDir / SqliteStore::kFileName;

    LogCapture log;
    {
        auto kv = SqliteStore::Open(dataDir);
        ASSERT_FALSE(kv->IsPersistent());
        EXPECT_TRUE(log.HasLine(spdlog::level::err, {file.string(), "out of reach", "memory"}));
        EXPECT_FALSE(log.HasLine(spdlog::level::err, {"moved"}));
        EXPECT_THAT(MovedAside(dataDir), ::testing::IsEmpty());

        // Kept in memory only; the check at the end makes sure that it never reached the file.
        kv->SetInt("musicVolume", 0);
        EXPECT_EQ(kv->GetInt("musicVolume"), 0);
        EXPECT_FALSE(kv->Save());
    }

    GetParam().reachAgain(folder.Path());
    auto reached = SqliteStore::Open(folder.Path() / "data");
    ASSERT_TRUE(reached->IsPersistent());
    EXPECT_EQ(reached->GetString("saved0"), std::string(100, 'a'));
    // The expected letters run through the alphabet with the key number: 0 gives a, and 199 gives
    // r, as 199 mod 26 is 17.
    EXPECT_EQ(reached->GetString("saved199"), std::string(100, 'r'));
    EXPECT_FALSE(reached->HasKey("musicVolume"));
    EXPECT_THAT(MovedAside(folder.Path() / "data"), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteStoreOutOfReach, ::testing::ValuesIn(kOutOfReach),
                         [](const auto& info) { return std::string(info.param.name); });

struct SaveFailure {
    const char* name;
    // The conditions, given the pages the saved file holds.
    ConnectionLimits (*limits)(std::uint32_t pages);
};

// Both let small values through and stop a long text part-way through a save that has
// already written a value.
const std::vector<SaveFailure> kSaveFailures = {
    {"DiskFillsUp", [](std::uint32_t pages) { return ConnectionLimits{.diskPages = pages + 4}; }},
    {"TextLongerThanSqliteAccepts",
     [](std::uint32_t) { return ConnectionLimits{.valueBytes = 100000}; }},
};

void PrintTo(const SaveFailure& failure, std::ostream* out) { *out << failure.name; }

class SqliteStoreFailedSave : public ::testing::TestWithParam<SaveFailure> {};

// A failed save must leave nothing behind that blocks the next one: once the pending changes
// can be written, a later save writes all of them.
TEST_P(SqliteStoreFailedSave, LaterSaveWritesEverythingPending) {
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    SaveSomeValues(folder.Path());
    {
        // Counted before the limits apply, so that DiskFillsUp allows four pages more than the
        // saved file has.
        const auto pages = static_cast<std::uint32_t>(fs::file_size(file) / 4096);
        LimitedConnections limited(GetParam().limits(pages));
        auto kv = SqliteStore::Open(folder.Path());
        ASSERT_TRUE(kv->IsPersistent());
        // Saved in key order: "Coins" is written before the long text fails.
        kv->SetInt("Coins", 500);
        // 200000 bytes need at least 49 pages of 4096, far more than the four to spare, and also
        // exceed the 100000 bytes of the other case.
        kv->SetString("PlayerInfo", std::string(200000, 'p'));
        LogCapture log;
        ASSERT_FALSE(kv->Save());
        EXPECT_TRUE(log.HasLine(spdlog::level::err, {"saving 2 change(s) failed"}));

        // Replaces the long text that is still pending. Coins is not set again, so finding 500
        // after reopening shows that the failed save kept it pending.
        kv->SetString("PlayerInfo", "short");
        kv->SetInt("CharacterSelected", 3);
        ASSERT_TRUE(kv->Save());
    }
    auto reopened = SqliteStore::Open(folder.Path());
    EXPECT_EQ(reopened->GetInt("Coins"), 500);
    EXPECT_EQ(reopened->GetString("PlayerInfo"), "short");
    EXPECT_EQ(reopened->GetInt("CharacterSelected"), 3);
    EXPECT_EQ(reopened->GetString("saved199"), std::string(100, 'r'));
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteStoreFailedSave, ::testing::ValuesIn(kSaveFailures),
                         [](const auto& info) { return std::string(info.param.name); });
