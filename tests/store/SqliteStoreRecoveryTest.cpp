#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"
#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using store::SqliteStore;
using store_test::LogCapture;
using store_test::TempFolder;
using ::testing::SizeIs;

constexpr int kSavedKeys = 200;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path WithSuffix(fs::path path, const char* suffix) { return path += suffix; }

void WriteAll(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Garbage(std::size_t size) {
    std::mt19937 random(1234);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// Enough rows with long texts that the file spans many pages.
void SaveSomeValues(const fs::path& folder) {
    auto kv = SqliteStore::Open(folder);
    for (int k = 0; k < kSavedKeys; ++k) {
        kv->SetString("saved" + std::to_string(k),
                      std::string(100, static_cast<char>('a' + k % 26)));
    }
    ASSERT_TRUE(kv->Save());
}

void RunSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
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

struct Damage {
    const char* name;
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
         bytes.replace(2 * page, page, Garbage(page));
         WriteAll(file, bytes);
     }},
    // Reading the values never touches this page; only the integrity check finds it.
    {"GarbageOverAPageTheValuesDoNotUse",
     [](const fs::path& file) {
         RunSql(file,
                "CREATE TABLE unrelated (x); "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO unrelated SELECT randomblob(50) FROM n;");
         std::string bytes = ReadAll(file);
         const std::size_t page = 4096;
         bytes.replace(bytes.size() - page, page, Garbage(page));
         WriteAll(file, bytes);
     }},
    {"TruncatedInsideTheHeader", [](const fs::path& file) { fs::resize_file(file, 60); }},
    {"TruncatedToHalf",
     [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }},
    {"TextFile", [](const fs::path& file) { WriteAll(file, "PlayerInfo=1\nCoins=500\n"); }},
    {"DirectoryInItsPlace",
     [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
     }},
    {"DatabaseWithAnotherLayout",
     [](const fs::path& file) {
         RunSql(file, "DROP TABLE kv; CREATE TABLE kv (name TEXT, number INTEGER);");
     }},
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class SqliteStoreRecovery : public ::testing::TestWithParam<Damage> {};

TEST_P(SqliteStoreRecovery, UnusableFileIsMovedAsideAndAFreshStoreWorks) {
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    SaveSomeValues(folder.Path());
    GetParam().apply(file);
    // Left-overs of a crashed run; replayed into a fresh file they would damage it.
    WriteAll(WithSuffix(file, "-wal"), Garbage(4096));
    WriteAll(WithSuffix(file, "-shm"), Garbage(4096));
    const std::string damaged = fs::is_regular_file(file) ? ReadAll(file) : "";

    LogCapture log;
    {
        auto kv = SqliteStore::Open(folder.Path());
        ASSERT_TRUE(kv->IsPersistent());

        const auto moved = MovedAside(folder.Path());
        ASSERT_THAT(moved, SizeIs(1));
        EXPECT_THAT(moved[0].filename().string(),
                    ::testing::MatchesRegex(R"(store\.sqlite3\.corrupt-[0-9]{8}T[0-9]{6}Z)"));
        EXPECT_TRUE((fs::is_regular_file(moved[0]) ? ReadAll(moved[0]) : "") == damaged);
        EXPECT_TRUE(log.HasLine(spdlog::level::err, {file.string(), moved[0].string()}));
        EXPECT_FALSE(ReadAll(WithSuffix(file, "-wal")) == Garbage(4096));
        EXPECT_FALSE(ReadAll(WithSuffix(file, "-shm")) == Garbage(4096));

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

// When SQLite cannot even open the damaged file it leaves its journal files alone; they move
// with it unchanged instead of being replayed into the fresh file.
TEST(SqliteStoreRecovery, JournalFilesOfAnUnopenableFileMoveWithIt) {
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
    fs::create_directory(file);
    WriteAll(WithSuffix(file, "-wal"), Garbage(4096));
    WriteAll(WithSuffix(file, "-shm"), "shared memory of a crashed run");

    auto kv = SqliteStore::Open(folder.Path());
    ASSERT_TRUE(kv->IsPersistent());
    const auto moved = MovedAside(folder.Path());
    ASSERT_THAT(moved, SizeIs(1));
    EXPECT_TRUE(fs::is_directory(moved[0]));
    EXPECT_TRUE(ReadAll(WithSuffix(moved[0], "-wal")) == Garbage(4096));
    EXPECT_EQ(ReadAll(WithSuffix(moved[0], "-shm")), "shared memory of a crashed run");
    kv->SetInt("Guest", 1);
    EXPECT_TRUE(kv->Save());
}

TEST(SqliteStoreRecovery, SecondDamageDoesNotReplaceTheFirstMovedFile) {
    TempFolder folder;
    const fs::path file = folder.Path() / SqliteStore::kFileName;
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
    EXPECT_EQ(SqliteStore::Open(folder.Path())->GetInt("saved1"), 4);
}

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
