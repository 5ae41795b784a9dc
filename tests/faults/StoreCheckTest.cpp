// The checker scripts/kill9.sh runs after every kill, shown the store a whole run of the game
// leaves and that store with one thing a bad save could do to it.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/World.h"

namespace {

namespace fs = std::filesystem;

// The program and the checker are looked up under this folder, as app/pocket-clinic and
// tools/store-check. With PC_BINARY_DIR unset the current folder stands in, so a run by hand has
// to start in the build folder.
fs::path BuildDir() {
    const char* dir = std::getenv("PC_BINARY_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

struct Ran {
    // Stays -1 when the command could not be started or did not exit by itself. The cases expect
    // exactly 0 or 1, so neither can pass for a result.
    int exitCode = -1;
    std::string out;
};

// Runs a command line of quoted paths and flags to its end (each is bounded by `timeout`).
Ran RunCommand(const std::string& command) {
    Ran ran;
    // Error output joins standard output, so the text searched and printed on failure holds both.
    // A command cut off by `timeout` exits with 124, which no case accepts.
    std::FILE* pipe = ::popen(("timeout 120 " + command + " 2>&1").c_str(), "r");
    if (!pipe) return ran;
    // A line longer than 511 characters arrives in pieces, which join up again in `out`. Reading
    // to the end before pclose keeps the command from blocking on a full pipe.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) ran.out += buffer;
    const int status = ::pclose(pipe);
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// The single quotes keep the shell from splitting a path at spaces or expanding characters in it.
// The path itself must hold no single quote.
std::string Quoted(const fs::path& path) { return fmt::format("'{}'", path.string()); }

// One case: what is done to the copied store and what the checker should then say. `what` also
// becomes the test's name, so two cases must still differ once their punctuation and spaces are
// underscores.
struct Damage {
    const char* what;
    const char* sql;   // run on the store's file; empty for none
    const char* said;  // what the checker must say; empty when it finds nothing
};

// Lets GoogleTest print a case by its description instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.what; }

// One whole run of the game, from the logo to the quit, on a folder all cases copy; and the
// checker's snapshot of it, which each case is held to as the run before.
class StoreCheck : public testing::TestWithParam<Damage> {
  protected:
    // Runs once before the first case, since a whole game is too much to play for each. The
    // snapshot is taken only after the game has exited with 0, and an ASSERT here leaves just this
    // function.
    static void SetUpTestSuite() {
        played_ = new testing_support::TempDir();
        const Ran game = RunCommand(Quoted(BuildDir() / "app" / "pocket-clinic") +
                                    " --headless --autoplay --rounds 1 --data-dir " +
                                    Quoted(played_->path() / "data"));
        ASSERT_EQ(game.exitCode, 0) << game.out;
        const Ran snapshot = RunCommand(Quoted(Checker()) + " " + Quoted(played_->path() / "data") +
                                        " --write " + Quoted(Snapshot()));
        ASSERT_EQ(snapshot.exitCode, 0) << snapshot.out;
    }
    static void TearDownTestSuite() {
        delete played_;
        played_ = nullptr;
    }

    static fs::path Checker() { return BuildDir() / "tools" / "store-check"; }
    // Lies beside the data folder, not in it, so the copy each case makes does not carry the
    // snapshot along.
    static fs::path Snapshot() { return played_->path() / "store.json"; }
    static fs::path Played() { return played_->path() / "data"; }

  private:
    static testing_support::TempDir* played_;
};

testing_support::TempDir* StoreCheck::played_ = nullptr;

TEST_P(StoreCheck, NamesWhatABadSaveLeft) {
    const Damage& damage = GetParam();
    testing_support::TempDir folder;
    const fs::path data = folder.path() / "data";
    // Each case damages its own copy, so the cases can run in any order and the played store stays
    // as the snapshot describes it.
    fs::copy(Played(), data);
    // An empty string starts with its terminating zero, so this is false for a case without SQL,
    // and the file is then not opened here at all.
    if (*damage.sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((data / "store.sqlite3").c_str(), &db), SQLITE_OK);
        // EXPECT, not ASSERT, so that a failing statement still reaches the close below. The store
        // must be closed before the checker, a separate process, opens it. One call runs all the
        // statements of a case, split at the semicolons.
        EXPECT_EQ(sqlite3_exec(db, damage.sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    const Ran check =
        RunCommand(Quoted(Checker()) + " " + Quoted(data) + " --previous " + Quoted(Snapshot()));

    // A finding must give exit code 1 as well as the message: a checker that crashed or ran out of
    // time would give another code.
    if (*damage.said) {
        EXPECT_EQ(check.exitCode, 1) << check.out;
        EXPECT_NE(check.out.find(damage.said), std::string::npos) << check.out;
    } else {
        EXPECT_EQ(check.exitCode, 0) << check.out;
        EXPECT_NE(check.out.find("store-check: ok"), std::string::npos) << check.out;
    }
}

// The second case shows that allowed changes pass: `1 - value` turns 0 into 1 and 1 into 0, so
// GamePlay changes whichever the run left. Some messages quote the played store, such as 100 for
// Coins, and must follow its defaults. The last case asks only for the prefix "store-check:",
// which the good result prints too, so there the exit code decides.
INSTANTIATE_TEST_SUITE_P(
    Faults, StoreCheck,
    testing::Values(
        Damage{"the store as the game left it", "", ""},
        Damage{"a later save of the keys that change",
               "UPDATE kv SET value = 3 WHERE key = 'CharacterSelected';"
               "UPDATE kv SET value = 1 - value WHERE key = 'GamePlay'",
               ""},
        Damage{"part of the first-run defaults",
               "DELETE FROM kv WHERE key IN ('PlayerInfo', 'Coins', 'Guest')",
               "part of a save: 'settingsDone110' is there but 'PlayerInfo' is not (3 of 22 "
               "missing)"},
        Damage{"the remote values without their count",
               "DELETE FROM kv WHERE key = 'firsttimeenter'", "part of a save:"},
        Damage{"a value no save changes", "UPDATE kv SET value = 99 WHERE key = 'Coins'",
               "key 'Coins' changed from 100 to 99, but no save changes it"},
        Damage{"a key lost", "DELETE FROM kv WHERE key = 'Loading'", "key 'Loading' was lost"},
        Damage{"a value out of its range",
               "UPDATE kv SET value = 9 WHERE key = 'CharacterSelected'",
               "key 'CharacterSelected' holds int 9, out of its range"},
        Damage{"a value of another type than its row says",
               "UPDATE kv SET value = 'one' WHERE key = 'GamePlay'",
               "key 'GamePlay' does not read as its type 'int'"},
        Damage{"a flag lowered again", "UPDATE kv SET value = 0 WHERE key = 'firsttimeenter'",
               "key 'firsttimeenter' went back from 1 to 0"},
        Damage{"a table the store does not make", "CREATE TABLE extra (x)",
               "a foreign table 'extra'"},
        Damage{"a damaged page",
               "PRAGMA writable_schema = ON; UPDATE sqlite_master SET rootpage = 7",
               "store-check:"}),
    [](const testing::TestParamInfo<Damage>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name: "a key
        // lost" becomes "a_key_lost".
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
