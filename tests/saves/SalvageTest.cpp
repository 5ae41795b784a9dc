// A store file whose table was laid out otherwise (a column renamed, the type column gone, the
// columns in another order, the table renamed) gives up its keys by the names of its columns: the
// next run starts from the player's own patient and sound, in a fresh store.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "Saves.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using saves_test::Play;
using saves_test::Stored;

struct Layout {
    const char* what;
    const char* sql;  // run on the played store, which holds the player's choices
};

std::ostream& operator<<(std::ostream& out, const Layout& c) { return out << c.what; }

class SalvageByName : public testing::TestWithParam<Layout> {};

TEST_P(SalvageByName, KeepsThePlayersKeys) {
    testing_support::TempDir temp;
    const fs::path data = temp.path() / "data";
    const std::vector<std::string> args = {"--headless", "--seconds", "1", "--data-dir",
                                           data.string()};
    ASSERT_EQ(Play(args, temp.path() / "first").exitCode, 0);
    saves_test::RunSql(data,
                       "UPDATE kv SET value = 4 WHERE key = 'CharacterSelected';"
                       "UPDATE kv SET value = 0 WHERE key = 'musicVolume';"
                       "UPDATE kv SET value = 0.25 WHERE key = 'soundVolume'");
    const auto before = saves_test::StoredKeys(data);
    saves_test::RunSql(data, GetParam().sql);

    const auto run = Play(args, temp.path() / "run");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("is unusable"), std::string::npos) << run.err;
    // Every key is back in a fresh store with its type, the player's choices among them.
    EXPECT_EQ(Stored(data, "CharacterSelected"), "int 4");
    EXPECT_EQ(Stored(data, "musicVolume"), "int 0");
    EXPECT_EQ(Stored(data, "soundVolume"), "float 0.25");
    EXPECT_EQ(saves_test::StoredKeys(data), before);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SalvageByName,
    testing::Values(
        Layout{"the value column renamed", "ALTER TABLE kv RENAME COLUMN value TO val"},
        Layout{"no type column",
               "CREATE TABLE t (key TEXT PRIMARY KEY, value); INSERT INTO t SELECT key, value "
               "FROM kv; DROP TABLE kv; ALTER TABLE t RENAME TO kv"},
        Layout{"every column renamed, no type column",
               "CREATE TABLE t (name TEXT PRIMARY KEY, data); INSERT INTO t SELECT key, value "
               "FROM kv; DROP TABLE kv; ALTER TABLE t RENAME TO kv"},
        Layout{"the columns in another order",
               "CREATE TABLE t (value, Type TEXT, KEY TEXT PRIMARY KEY); INSERT INTO t SELECT "
               "value, type, key FROM kv; DROP TABLE kv; ALTER TABLE t RENAME TO kv"},
        Layout{"the table renamed with its value column",
               "ALTER TABLE kv RENAME COLUMN value TO v; ALTER TABLE kv RENAME TO settings"}),
    [](const testing::TestParamInfo<Layout>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
