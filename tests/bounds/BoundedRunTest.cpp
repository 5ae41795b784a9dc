// Every bounded run ends within its bound, with its exit code, even while a full-screen ad holds
// the game's time and nobody closes it: the bound counts real time while the time scale is 0.
// The data folder keeps the player's consent, so ads are asked for from the first frame, and the
// local ad network's close button only shows after an hour, so not even the autoplay can close an
// interstitial.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/Program.h"
#include "platform/store/SqliteStore.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

struct BoundedRun {
    const char* name;
    Strings args;         // beyond --data-dir and --settings
    int exitCode;         // what the run must end with
    const char* printed;  // a part of what it prints (stdout), or of its log (stderr)
};

std::ostream& operator<<(std::ostream& out, const BoundedRun& run) { return out << run.name; }

class BoundedRunTest : public ::testing::TestWithParam<BoundedRun> {
  protected:
    void SetUp() override {
        work_ = fs::temp_directory_path() /
                ("pc-bounds-" + std::string(GetParam().name) + "-" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_ / "data");
        // Consent kept from an earlier start, and the pre-loading screen's app-open ad due.
        cli_test::WriteFile(work_ / "data" / "consent.json", R"({"answer": "consent"})");
        {
            auto store = store::SqliteStore::Open(work_ / "data");
            store->SetInt("notOpeningFirstTime", 3);
            ASSERT_TRUE(store->Save());
        }
        cli_test::WriteFile(work_ / "settings.json",
                            R"({"localAds": {"interstitialCloseDelay": 3600}})");
    }
    void TearDown() override { fs::remove_all(work_); }

    fs::path work_;
};

TEST_P(BoundedRunTest, EndsWithinItsBoundUnderAnAdNobodyCloses) {
    const BoundedRun& run = GetParam();
    Strings args = run.args;
    for (std::string& arg : args) {
        if (arg == "SHOT") arg = (work_ / "shot.png").string();
    }
    args.insert(args.end(), {"--data-dir", (work_ / "data").string(), "--settings",
                             (work_ / "settings.json").string()});
    cli_test::Program program(args, work_);
    const cli_test::Outcome outcome = program.Wait(std::chrono::seconds(90));
    ASSERT_FALSE(outcome.timedOut) << "the run did not end: " << outcome.err.substr(0, 2000);
    ASSERT_TRUE(outcome.exited) << outcome.err.substr(0, 2000);
    EXPECT_EQ(outcome.exitCode, run.exitCode) << outcome.out << outcome.err.substr(0, 4000);
    EXPECT_TRUE(outcome.out.find(run.printed) != std::string::npos ||
                outcome.err.find(run.printed) != std::string::npos)
        << "expected '" << run.printed << "' in:\n"
        << outcome.out << outcome.err.substr(0, 4000);
    // The run says in one line that the ad's real time counted.
    EXPECT_NE((outcome.out + outcome.err).find("held the game's time"), std::string::npos)
        << outcome.out << outcome.err.substr(0, 4000);
}

// The moments an ad opens by itself: the pre-loading screen's app-open ad at 6 s, the end
// screen's interstitial at 2 s. The patient selection's and the treatment's need a player.
INSTANTIATE_TEST_SUITE_P(
    Bounds, BoundedRunTest,
    ::testing::Values(
        BoundedRun{"SecondsAtPreLoading",
                   {"--headless", "--scene", "1-PreLoading", "--seconds", "20"},
                   0,
                   "headless run ended"},
        BoundedRun{"SecondsAtEndScene",
                   {"--headless", "--scene", "7-EndScene", "--seconds", "20"},
                   0,
                   "headless run ended at 2."},
        BoundedRun{"AtAtPreLoading",
                   {"--scene", "1-PreLoading", "--screenshot", "SHOT", "--at", "12"},
                   0,
                   "written to"},
        BoundedRun{"AtAtEndScene",
                   {"--scene", "7-EndScene", "--screenshot", "SHOT", "--at", "7"},
                   0,
                   "(7.00 s real)"},
        BoundedRun{"AtRealAtEndScene",
                   {"--scene", "7-EndScene", "--screenshot", "SHOT", "--at-real", "9"},
                   0,
                   "(9.00 s real)"},
        BoundedRun{"AutoplayFromPreLoading",
                   {"--headless", "--autoplay", "--rounds", "1", "--scene", "1-PreLoading"},
                   1,
                   "nothing to do for 60 s"},
        BoundedRun{"AutoplayAtSelection",
                   {"--headless", "--autoplay", "--rounds", "1", "--scene", "4-CharacterSelection"},
                   1,
                   "nothing to do for 60 s"},
        BoundedRun{"AutoplayInTreatment",
                   {"--headless", "--autoplay", "--scene", "6-MainGame", "--patient", "2",
                    "--route", "microscope"},
                   1,
                   "nothing to do for 60 s"},
        BoundedRun{"AutoplayAtEndScene",
                   {"--headless", "--autoplay", "--rounds", "1", "--scene", "7-EndScene"},
                   1,
                   "nothing to do for 60 s"},
        BoundedRun{"MonkeyOverTheWholeApp",
                   {"--headless", "--monkey", "--seed", "3", "--seconds", "120"},
                   0,
                   "passed"}),
    [](const ::testing::TestParamInfo<BoundedRun>& info) { return std::string(info.param.name); });

}  // namespace
