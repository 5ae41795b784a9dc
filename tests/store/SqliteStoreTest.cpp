/*
 * Checks a key-value store kept in a SQLite file, mostly by writing through one store object,
 * letting it go at the end of an inner block and reading through a second one opened on the same
 * folder. What the second one returns must therefore have come from the file. Each test declares
 * its temporary folder before any store, so the folder is destroyed last. The last test is
 * parameterised and crosses the value types, reading a value as something other than what was
 * written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempFolder.h"
#include "platform/store/SqliteStore.h"

namespace {

using store::SqliteStore;
using store_test::LogCapture;
using store_test::TempFolder;

// The alternative held by `value` picks both the setter and the getter, so 6 is an int entry and
// 30.5f a float entry.
struct Entry {
    std::string key;
    SqliteStore::Value value;
};

void Write(store::KeyValueStore& kv, const Entry& entry) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branches not taken must be discarded at compile time: the lambda is instantiated
            // for every alternative, and a string would not compile as an argument of SetInt.
            if constexpr (std::is_same_v<T, int>) {
                kv.SetInt(entry.key, v);
            } else if constexpr (std::is_same_v<T, float>) {
                kv.SetFloat(entry.key, v);
            } else {
                // Takes whatever is neither int nor float, so a further alternative in Value would
                // end up here.
                kv.SetString(entry.key, v);
            }
        },
        entry.value);
}

void ExpectHolds(const store::KeyValueStore& kv, const Entry& entry) {
    SCOPED_TRACE("key '" + entry.key + "'");
    // Missing keys read as 0 or "", so without this check "empty text" would pass even if it had
    // never been stored. The assertion leaves only this function; the caller's loop goes on with
    // the next entry.
    ASSERT_TRUE(kv.HasKey(entry.key));
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
                EXPECT_EQ(kv.GetInt(entry.key), v);
            } else if constexpr (std::is_same_v<T, float>) {
                const float read = kv.GetFloat(entry.key);
                // NaN is unequal to itself, so EXPECT_EQ would fail even on a correct read.
                if (std::isnan(v)) {
                    EXPECT_TRUE(std::isnan(read));
                } else {
                    EXPECT_EQ(read, v);
                    // -0.0f == 0.0f holds, so the comparison above cannot notice a lost sign.
                    EXPECT_EQ(std::signbit(read), std::signbit(v));
                }
            } else {
                // Compares the whole length: "text with a NUL" has 6 + 1 + 5 = 12 bytes, and a
                // read that stopped at the NUL would return 6 of them and fail.
                EXPECT_EQ(kv.GetString(entry.key), v);
            }
        },
        entry.value);
}

// Values at the edges of each type, and keys and texts that would break SQL built by
// concatenation.
const std::vector<Entry> kEdgeValues = {
    {"CharacterSelected", 6},
    {"int max", std::numeric_limits<int>::max()},
    {"int min", std::numeric_limits<int>::min()},
    {"Interstitial_Call_After", 30.5f},
    {"float max", std::numeric_limits<float>::max()},
    {"float tiny", std::numeric_limits<float>::denorm_min()},
    {"float negative zero", -0.0f},
    {"float infinity", -std::numeric_limits<float>::infinity()},
    {"float nan", std::numeric_limits<float>::quiet_NaN()},
    {"sysString", std::string("12/23/2024 02:48:00")},
    {"empty text", std::string()},
    {"unicode", std::string("Kinderarzt \xE2\x9D\xA4 \xE5\x8C\xBB\xE9\x99\xA2")},
    {"text with a NUL", std::string("before\0after", 12)},
    {"quote' key\"; DROP TABLE kv; --", std::string("'); DELETE FROM kv; --")},
    {"", std::string("the empty key")},
};

TEST(SqliteStore, MissingKeysReadAsMissingValues) {
    TempFolder folder;
    auto kv = SqliteStore::Open(folder.Path());
    ASSERT_TRUE(kv->IsPersistent());
    EXPECT_FALSE(kv->HasKey("musicVolume"));
    EXPECT_EQ(kv->GetInt("musicVolume"), 0);
    EXPECT_EQ(kv->GetFloat("musicVolume"), 0.0f);
    EXPECT_EQ(kv->GetString("musicVolume"), "");
    // Nothing was set or saved here, so opening alone must create the file.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / SqliteStore::kFileName));
}

TEST(SqliteStore, OpenCreatesAMissingDataFolder) {
    TempFolder folder;
    // Two levels are missing, so creating just the last folder would not be enough.
    const auto dataDir = folder.Path() / "share" / "pocket-clinic";
    {
        auto kv = SqliteStore::Open(dataDir);
        ASSERT_TRUE(kv->IsPersistent());
        kv->SetInt("Loading", 2);
        ASSERT_TRUE(kv->Save());
    }
    // The temporary store lives until the end of this statement; the first one is already gone.
    EXPECT_EQ(SqliteStore::Open(dataDir)->GetInt("Loading"), 2);
}

TEST(SqliteStore, SavedValuesSurviveReopenExactly) {
    TempFolder folder;
    {
        auto kv = SqliteStore::Open(folder.Path());
        // All entries are written before any is checked, so a write that disturbed another key's
        // value would show.
        for (const auto& entry : kEdgeValues) {
            Write(*kv, entry);
        }
        // Before Save() the store must already return its own unsaved writes.
        for (const auto& entry : kEdgeValues) {
            ExpectHolds(*kv, entry);
        }
        ASSERT_TRUE(kv->Save());
    }
    auto reopened = SqliteStore::Open(folder.Path());
    for (const auto& entry : kEdgeValues) {
        ExpectHolds(*reopened, entry);
    }
}

TEST(SqliteStore, WritesAfterTheLastSaveAreLostOnReopen) {
    TempFolder folder;
    {
        auto kv = SqliteStore::Open(folder.Path());
        kv->SetInt("GamePlay", 1);
        kv->SetString("PlayerInfo", "first");
        ASSERT_TRUE(kv->Save());
        // One change of each kind after the save: an overwrite, a new key and a deletion. The live
        // store shows them, but the file keeps the state of the last Save().
        kv->SetInt("GamePlay", 0);
        kv->SetInt("Coins", 500);
        kv->DeleteKey("PlayerInfo");
        EXPECT_EQ(kv->GetInt("GamePlay"), 0);
        EXPECT_FALSE(kv->HasKey("PlayerInfo"));
    }
    auto reopened = SqliteStore::Open(folder.Path());
    // The overwrite is undone (1, not 0), the deleted text is back and the new key is absent.
    EXPECT_EQ(reopened->GetInt("GamePlay"), 1);
    EXPECT_EQ(reopened->GetString("PlayerInfo"), "first");
    EXPECT_FALSE(reopened->HasKey("Coins"));
}

TEST(SqliteStore, EverySaveWritesTheChangesSinceThePreviousOne) {
    TempFolder folder;
    {
        auto kv = SqliteStore::Open(folder.Path());
        kv->SetInt("musicVolume", 1);
        kv->SetInt("Loading", 1);
        ASSERT_TRUE(kv->Save());
        // The second batch changes one saved key, deletes another and adds a third, so the second
        // Save() has to carry all three kinds of change to the file.
        kv->SetInt("musicVolume", 0);
        kv->DeleteKey("Loading");
        kv->SetFloat("soundVolume", 0.5f);
        ASSERT_TRUE(kv->Save());
        EXPECT_TRUE(kv->Save());  // nothing left to write
    }
    auto reopened = SqliteStore::Open(folder.Path());
    EXPECT_EQ(reopened->GetInt("musicVolume"), 0);
    EXPECT_FALSE(reopened->HasKey("Loading"));
    EXPECT_EQ(reopened->GetInt("Loading"), 0);
    EXPECT_EQ(reopened->GetFloat("soundVolume"), 0.5f);
}

TEST(SqliteStore, DeletedKeyCanBeWrittenAgainWithAnotherType) {
    TempFolder folder;
    {
        auto kv = SqliteStore::Open(folder.Path());
        kv->SetInt("Timer", 3);
        ASSERT_TRUE(kv->Save());
        kv->DeleteKey("Timer");
        // Deletion and new write fall into the same save, so the later write has to win, and the
        // int row saved earlier must not keep its type.
        kv->SetString("Timer", "later");
        ASSERT_TRUE(kv->Save());
    }
    auto reopened = SqliteStore::Open(folder.Path());
    EXPECT_EQ(reopened->GetString("Timer"), "later");
}

// The words are "int", "float" or "text". They select the calls in the test and are also looked
// for in the warning.
struct WrongTypeCase {
    const char* written;
    const char* read;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter.
void PrintTo(const WrongTypeCase& c, std::ostream* os) {
    *os << c.written << " read as " << c.read;
}

class SqliteStoreWrongType : public ::testing::TestWithParam<WrongTypeCase> {};

// Writes "Skip" with the written type, saves, reopens (so the type must come back from the
// file) and reads it with the other type.
TEST_P(SqliteStoreWrongType, ReadGivesTheMissingValueAndWarns) {
    const auto [written, read] = GetParam();
    TempFolder folder;
    {
        auto kv = SqliteStore::Open(folder.Path());
        const std::string type = written;
        if (type == "int") {
            // Each type gets a 7, which converts to the other two, so a store that converted
            // instead of refusing would return something other than 0 or "".
            kv->SetInt("Skip", 7);
        } else if (type == "float") {
            kv->SetFloat("Skip", 7.0f);
        } else {
            kv->SetString("Skip", "7");
        }
        ASSERT_TRUE(kv->Save());
    }
    auto kv = SqliteStore::Open(folder.Path());
    // Created after the reopen, so the capture is in place just for the mismatched read.
    LogCapture log;
    const std::string type = read;
    if (type == "int") {
        EXPECT_EQ(kv->GetInt("Skip"), 0);
    } else if (type == "float") {
        EXPECT_EQ(kv->GetFloat("Skip"), 0.0f);
    } else {
        EXPECT_EQ(kv->GetString("Skip"), "");
    }
    EXPECT_TRUE(log.HasLine(spdlog::level::warn, {"'Skip'", written, read}));
    // A mismatched read must not remove the entry.
    EXPECT_TRUE(kv->HasKey("Skip"));
}

// Three types give 3 x 2 = 6 ordered pairs with differing types.
INSTANTIATE_TEST_SUITE_P(
    AllPairs, SqliteStoreWrongType,
    ::testing::Values(WrongTypeCase{"int", "float"}, WrongTypeCase{"int", "text"},
                      WrongTypeCase{"float", "int"}, WrongTypeCase{"float", "text"},
                      WrongTypeCase{"text", "int"}, WrongTypeCase{"text", "float"}),
    [](const auto& info) {
        // Gives names such as "int_read_as_float"; GoogleTest accepts only letters, digits and
        // underscores here.
        return std::string(info.param.written) + "_read_as_" + info.param.read;
    });

}  // namespace
