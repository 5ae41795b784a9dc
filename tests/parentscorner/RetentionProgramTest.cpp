// The retention of the analytics and crash files as an operator sets it: at each start the program
// removes those last written longer ago than `dataRetentionDays` (30 by default).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/Program.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;

TEST(RetentionProgram, EachStartRemovesTheFilesOlderThanTheSettingsDays) {
    // The files in question are 40 days old: past 30 days and past 1, but within 60. The third
    // file is half a day old and stays even with a retention of one day.
    const struct {
        const char* name;
        const char* settings;  // empty: the shipped settings, 30 days
        bool fortyDayOldKept;
    } cases[] = {
        {"shipped", "", false},
        {"sixty days", R"({"dataRetentionDays": 60})", true},
        {"one day", R"({"dataRetentionDays": 1})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir work;
        const fs::path data = work.path() / "data";
        // The folder is made here, ahead of the program, so that there are old files in it at the
        // start.
        fs::create_directories(data);
        const auto now = fs::file_time_type::clock::now();
        for (const char* file : {"analytics.jsonl.1", "crashlog.jsonl", "analytics.jsonl"}) {
            std::ofstream(data / file) << R"({"event":"e","params":{}})"
                                          "\n";
        }
        // The time is set after the writing, since writing to a file would bring its time up to
        // now again.
        fs::last_write_time(data / "analytics.jsonl.1", now - std::chrono::hours(24 * 40));
        fs::last_write_time(data / "crashlog.jsonl", now - std::chrono::hours(24 * 40));
        fs::last_write_time(data / "analytics.jsonl", now - std::chrono::hours(12));
        std::vector<std::string> args = {"--headless", "--seconds", "0.1", "--data-dir",
                                         data.string()};
        // A case with no text of its own passes no --settings, so the program runs on its shipped
        // settings.
        if (*c.settings) {
            cli_test::WriteFile(work.path() / "settings.json", c.settings);
            args.insert(args.end(), {"--settings", (work.path() / "settings.json").string()});
        }
        const cli_test::Outcome outcome = cli_test::Run(args, work.path());
        ASSERT_TRUE(outcome.exited) << outcome.err;
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(fs::exists(data / "analytics.jsonl.1"), c.fortyDayOldKept);
        EXPECT_EQ(fs::exists(data / "crashlog.jsonl"), c.fortyDayOldKept);
        EXPECT_TRUE(fs::exists(data / "analytics.jsonl")) << "written half a day ago";
        // The notice must appear exactly when the two old files went. Both sides are truth values,
        // so a notice without a removal fails as much as a removal without a notice.
        EXPECT_EQ(outcome.err.find("removed 2 file(s) last written over") != std::string::npos,
                  !c.fortyDayOldKept)
            << outcome.err;
    }
}

// Covers four refusals: below the range, above it, a number written as a string, and a fraction.
TEST(RetentionProgram, ADayCountOutOfRangeOrNotAWholeNumberStopsTheStart) {
    for (const char* value : {"0", "3651", "\"30\"", "7.5"}) {
        SCOPED_TRACE(value);
        testing_support::TempDir work;
        // The value is put into the JSON as it stands, so the quoted 30 arrives as a string and
        // 7.5 as a number that is not whole.
        cli_test::WriteFile(work.path() / "settings.json",
                            std::string(R"({"dataRetentionDays": )") + value + "}");
        const cli_test::Outcome outcome =
            cli_test::Run({"--headless", "--seconds", "0.1", "--settings",
                           (work.path() / "settings.json").string(), "--data-dir",
                           (work.path() / "data").string()},
                          work.path());
        ASSERT_TRUE(outcome.exited) << outcome.err;
        // The refusal is an orderly exit with code 2 and a message naming the setting, not a crash
        // or a fall back to the default.
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.err.find("'dataRetentionDays'"), std::string::npos) << outcome.err;
        // The folder is deliberately not made by the test, so its absence shows that the settings
        // were checked before the program touched the data folder.
        EXPECT_FALSE(fs::exists(work.path() / "data")) << "nothing written before the refusal";
    }
}

}  // namespace
