// A data folder whose path the store cannot open is refused before anything is written, rather
// than played on with every save lost; one the store can open keeps what is saved.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Saves.h"
#include "platform/store/SqliteStore.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using saves_test::Play;
using store::SqliteStore;

constexpr std::size_t kName = SqliteStore::kFileName.size() + 1;  // "/store.sqlite3"

struct LongPath {
    const char* what;
    std::size_t folderLength;  // of the real folder, from the root
    bool throughLink;          // the folder is made and named by a short link to it
    bool saves;                // false: refused with exit 2 before anything is written
};

std::ostream& operator<<(std::ostream& out, const LongPath& c) { return out << c.what; }

class LongDataFolder : public testing::TestWithParam<LongPath> {};

TEST_P(LongDataFolder, IsUsedOrRefusedBeforeAnythingIsWritten) {
    const LongPath& c = GetParam();
    testing_support::TempDir temp;
    const fs::path base = fs::canonical(temp.path());
    const fs::path real = saves_test::PathOfLength(base / "deep", c.folderLength);
    fs::path named = real;
    if (c.throughLink) {
        std::error_code ec;
        fs::create_directories(real, ec);
        ASSERT_FALSE(ec) << ec.message();
        named = base / "link";
        fs::create_directory_symlink(real, named);
    }
    const auto run =
        Play({"--headless", "--seconds", "1", "--data-dir", named.string()}, base / "out");
    if (c.saves) {
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("out of reach"), std::string::npos) << run.err;
        // The first-run defaults are on disk, and the next run finds them.
        EXPECT_EQ(saves_test::Stored(real, "settingsDone110"), "int 95");
        const auto again =
            Play({"--headless", "--seconds", "1", "--data-dir", named.string()}, base / "out");
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.err.find("store:"), std::string::npos) << again.err;
    } else {
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("too deep for the store"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("at most " + std::to_string(SqliteStore::kLongestFilePath)),
                  std::string::npos)
            << run.err;
        std::error_code ec;
        EXPECT_TRUE(!fs::exists(real, ec) || fs::is_empty(real, ec)) << "something was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, LongDataFolder,
    testing::Values(
        LongPath{"the longest the store can open", SqliteStore::kLongestFilePath - kName, false,
                 true},
        LongPath{"one character longer", SqliteStore::kLongestFilePath - kName + 1, false, false},
        LongPath{"a short link to a folder one character too deep",
                 SqliteStore::kLongestFilePath - kName + 1, true, false},
        LongPath{"a short link to the longest", SqliteStore::kLongestFilePath - kName, true, true},
        LongPath{"longer than the system takes", 5000, false, false}),
    [](const testing::TestParamInfo<LongPath>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// The checker of the kill-9 script reports a store it cannot reach instead of stopping.
TEST(StoreCheckOnALongPath, ReportsWhatItCannotRead) {
    testing_support::TempDir temp;
    const fs::path folder = saves_test::PathOfLength(fs::canonical(temp.path()), 5000);
    const char* build = std::getenv("PC_BINARY_DIR");
    const fs::path checker = fs::path(build ? build : ".") / "tools" / "store-check";
    cli_test::Program check(checker.string(), {folder.string()}, temp.path());
    const auto outcome = check.Wait();
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("store-check: cannot read the store in"), std::string::npos)
        << outcome.out << outcome.err;
}

}  // namespace
