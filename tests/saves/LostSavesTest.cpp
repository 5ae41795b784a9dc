// The checks of the kill-9 script and of the monkey hold the file to what the game says it saved,
// so a save that never reaches the disk, or a value that moves without a save, fails them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Saves.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using saves_test::ScopedEnv;
using saves_test::Tool;

fs::path SourceDir() {
    const char* dir = std::getenv("PC_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

struct Check {
    const char* what;
    bool kill9;        // the kill-9 script; otherwise the monkey
    bool rollback;     // every COMMIT is made a ROLLBACK that reports success
    const char* said;  // in the output of a failed check; empty when the check must pass
};

std::ostream& operator<<(std::ostream& out, const Check& c) { return out << c.what; }

class InjectedRollback : public testing::TestWithParam<Check> {};

TEST_P(InjectedRollback, FailsTheCheckOnlyWhenSavesAreLost) {
    const Check& c = GetParam();
    testing_support::TempDir temp;
    // kill9.sh keeps its work folder after a failure: it goes with the test's folder.
    ScopedEnv tmp("TMPDIR", temp.path().string());
    ScopedEnv asan("ASAN_OPTIONS", "verify_asan_link_order=0");
    const std::string rollback = Tool("libcommit-as-rollback.so").string();
    cli_test::Outcome outcome;
    if (c.kill9) {
        ScopedEnv preload("PC_KILL9_PRELOAD", c.rollback ? rollback : "");
        cli_test::Program script("bash",
                                 {(SourceDir() / "scripts" / "kill9.sh").string(), "3",
                                  cli_test::Executable().string(), "--seed", "11"},
                                 temp.path());
        outcome = script.Wait();
    } else {
        ScopedEnv preload("LD_PRELOAD", c.rollback ? rollback : "");
        outcome = saves_test::Play({"--headless", "--monkey", "--seed", "3", "--seconds", "5",
                                    "--data-dir", (temp.path() / "data").string()},
                                   temp.path() / "out");
    }
    ASSERT_TRUE(outcome.exited) << outcome.out << outcome.err;
    if (*c.said) {
        EXPECT_EQ(outcome.exitCode, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find(c.said), std::string::npos) << outcome.out << outcome.err;
    } else {
        EXPECT_EQ(outcome.exitCode, 0) << outcome.out << outcome.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, InjectedRollback,
    testing::Values(Check{"kill9 with the saves on disk", true, false, ""},
                    Check{"kill9 with every commit rolled back", true, true,
                          "key 'settingsDone110' was saved as int 95 but the file holds nothing"},
                    Check{"the monkey with the saves on disk", false, false, ""},
                    Check{"the monkey with every commit rolled back", false, true,
                          "a lost save: the store said it saved"}),
    [](const testing::TestParamInfo<Check>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// What a bad save or a stray write could leave after a whole run, held to the run's own log.
struct Damage {
    const char* what;
    const char* sql;      // run on the store's file after the run; empty for none
    bool lastSaveUnsaid;  // the log loses its last "saved" line, as a kill in that save leaves it
    bool ended;           // the run is said to have ended by itself
    const char* said;     // what the checker must say; empty when it finds nothing
};

std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.what; }

class SavesHeldToTheLog : public testing::TestWithParam<Damage> {};

TEST_P(SavesHeldToTheLog, NamesWhatDiffers) {
    const Damage& d = GetParam();
    testing_support::TempDir temp;
    const fs::path data = temp.path() / "data";
    {
        ScopedEnv debug("SPDLOG_LEVEL", "debug");
        const auto run = saves_test::Play(
            {"--headless", "--autoplay", "--rounds", "1", "--data-dir", data.string()},
            temp.path() / "run");
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    std::string log = cli_test::ReadFile(temp.path() / "run" / "stderr.txt");
    ASSERT_NE(log.find("store: saved {"), std::string::npos) << log;
    if (d.lastSaveUnsaid) log.erase(log.rfind('\n', log.rfind("store: saved {")) + 1);
    cli_test::WriteFile(temp.path() / "run.log", log);
    if (*d.sql) saves_test::RunSql(data, d.sql);

    std::vector<std::string> args = {data.string(), "--saves", (temp.path() / "run.log").string(),
                                     "--previous", (temp.path() / "none.json").string()};
    if (d.ended) args.push_back("--ended");
    cli_test::Program checker(Tool("store-check").string(), args, temp.path());
    const auto check = checker.Wait();
    if (*d.said) {
        EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
        EXPECT_NE(check.out.find(d.said), std::string::npos) << check.out << check.err;
    } else {
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Saves, SavesHeldToTheLog,
    testing::Values(Damage{"the store as the run left it", "", false, true, ""},
                    Damage{"the patient moved to another valid one",
                           "UPDATE kv SET value = (value + 1) % 7 WHERE key = 'CharacterSelected'",
                           false, true, "key 'CharacterSelected' was saved as int"},
                    Damage{"the route turned over",
                           "UPDATE kv SET value = 1 - value WHERE key = 'GamePlay'", false, true,
                           "key 'GamePlay' was saved as int"},
                    Damage{"a key no save wrote", "INSERT INTO kv VALUES ('Extra', 'int', 1)",
                           false, true,
                           "key 'Extra' holds int 1 though no save of the run wrote it"},
                    Damage{"a killed run's last save there whole", "", true, false, ""},
                    Damage{"a killed run's last save there in part",
                           "UPDATE kv SET value = 'x' WHERE key = 'cross_promo_game_id'", true,
                           false, "was saved as"},
                    Damage{"an ended run's save that was never said to be on disk", "", true, true,
                           "but the file holds"}),
    [](const testing::TestParamInfo<Damage>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

}  // namespace
