// Each bounded flag of the command line in each mode that takes it: the flag either bounds the
// run there, or the command line is refused with exit 2 and a line that names the flag.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "Program.h"
#include "frontend/XvfbDisplay.h"
#include "support/PatientNumbers.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string name;
    std::vector<std::string> args;  // {work} is the test's folder
    int exitCode;
    std::string said;  // part of stdout or stderr
    bool window = false;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Args(const std::vector<std::string>& args, const fs::path& work) {
    std::vector<std::string> out;
    for (std::string arg : args) {
        if (const auto at = arg.find("{work}"); at != std::string::npos)
            arg.replace(at, 6, work.string());
        out.push_back(arg);
    }
    out.insert(out.end(), {"--data-dir", (work / "data").string()});
    return out;
}

const Case kCases[] = {
    // --seconds bounds every run that takes it.
    {"SecondsBoundTheWholeAppAutoplay",
     {"--headless", "--autoplay", "--seconds", "14"},
     0,
     "stopped at its bound of --seconds 14 at 14.0 s"},
    {"SecondsBoundOneTreatment",
     {"--headless", "--autoplay", "--scene", "6-MainGame", "--seconds", "5"},
     0,
     "stopped at its bound of --seconds 5 at 5.0 s"},
    {"SecondsBoundTheMonkey", {"--headless", "--monkey", "--seconds", "3"}, 0, ""},
    {"SecondsBoundAScene",
     {"--headless", "--scene", "2-MainMenu", "--seconds", "3"},
     0,
     "ended at 3.00 s"},
    {"SecondsBoundTheWindow",
     {"--scene", "2-MainMenu", "--seconds", "2"},
     0,
     "window run ended at its bound",
     true},
    {"SecondsBoundTheAutoplayInTheWindow",
     {"--autoplay", "--seconds", "2"},
     0,
     "stopped at its bound of --seconds 2",
     true},
    {"SecondsAreRefusedWithAReplay",
     {"--replay", "{work}/run.replay", "--seconds", "3"},
     2,
     "--seconds"},
    {"SecondsAreRefusedWithAScreenshot",
     {"--screenshot", "{work}/shot.png", "--at", "1", "--seconds", "3"},
     2,
     "--seconds bounds a run"},
    // --at and --at-real are the moment of a screenshot, and nothing without one.
    {"AtIsRefusedWithAnAutoplay", {"--headless", "--autoplay", "--at", "3"}, 2, "--at is"},
    {"AtIsRefusedWithTheMonkey", {"--headless", "--monkey", "--at", "3"}, 2, "--at is"},
    {"AtIsRefusedWithAScene", {"--headless", "--scene", "2-MainMenu", "--at", "3"}, 2, "--at is"},
    {"AtIsRefusedInTheWindow", {"--scene", "2-MainMenu", "--at", "3"}, 2, "--at is"},
    {"AtIsRefusedWithAReplay", {"--replay", "{work}/run.replay", "--at", "3"}, 2, "--at"},
    {"AtRealIsRefusedWithoutAScreenshot",
     {"--headless", "--autoplay", "--at-real", "3"},
     2,
     "--at-real is"},
    // --rounds counts the treatments of a whole-app autoplay, headless or in the window.
    {"RoundsAreRefusedWithTheMonkey", {"--headless", "--monkey", "--rounds", "2"}, 2, "--rounds"},
    {"RoundsAreRefusedWithAScene",
     {"--headless", "--scene", "2-MainMenu", "--rounds", "2"},
     2,
     "--rounds"},
    {"RoundsAreRefusedInTheWindowWithoutAnAutoplay", {"--rounds", "2"}, 2, "--rounds"},
    {"RoundsAreRefusedWithAReplay",
     {"--replay", "{work}/run.replay", "--rounds", "2"},
     2,
     "--rounds"},
    // The autoplay's own choices, and the monkey's, go with the player they steer.
    {"ConsentIsRefusedWithoutAnAutoplay",
     {"--headless", "--scene", "2-MainMenu", "--consent", "decline"},
     2,
     "--consent needs --autoplay"},
    {"ConsentIsRefusedWithTheMonkey",
     {"--headless", "--monkey", "--consent", "decline"},
     2,
     "--consent needs --autoplay"},
    {"PauseIsRefusedWithoutAnAutoplay",
     {"--headless", "--scene", "2-MainMenu", "--pause", "1"},
     2,
     "--pause needs --autoplay"},
    {"KeepReplayIsRefusedWithoutTheMonkey",
     {"--headless", "--autoplay", "--keep-replay"},
     2,
     "--keep-replay needs --monkey"},
    // A recording keeps the calendar clock's own readings, and the monkey's launches are recorded.
    {"CalendarIsRefusedWithARecording",
     {"--headless", "--calendar", "1767225600", "--record", "{work}/run.replay"},
     2,
     "--calendar cannot go with --record"},
    {"CalendarIsRefusedWithTheMonkey",
     {"--headless", "--monkey", "--calendar", "1767225600"},
     2,
     "--calendar"},
    {"CalendarIsRefusedWithAReplay",
     {"--replay", "{work}/run.replay", "--calendar", "1767225600"},
     2,
     "--calendar"},
    {"CalendarIsRefusedAfterTheYear2100",
     {"--headless", "--calendar", "4102444801"},
     2,
     "--calendar"},
};

class FlagModes : public ::testing::TestWithParam<Case> {};

TEST_P(FlagModes, EachBoundedFlagBoundsTheRunOrIsRefused) {
    const Case& c = GetParam();
    const testing_support::TempDir work;
    if (c.window) {
        const auto& display = frontend_test::XvfbDisplay::Shared();
        if (!display.ready()) {
            if (std::getenv("PC_REQUIRE_WINDOW_TESTS")) FAIL() << display.reason();
            GTEST_SKIP() << "window test skipped: " << display.reason();
        }
        // Software drawing through X shared memory and a silent sound device, as the window
        // replay test runs: the display's session bus and the sanitizer runtimes keep buffers
        // for the life of the process, which are no leak of the game's.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        const fs::path suppressions = work.path() / "lsan.supp";
        cli_test::WriteFile(suppressions, "leak:libdbus-1.so\nleak:libubsan.so\nleak:libasan.so\n");
        ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
    }
    cli_test::WriteFile(work.path() / "run.replay", "");
    const cli_test::Outcome outcome = cli_test::Run(Args(c.args, work.path()), work.path());
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.out << outcome.err;
    EXPECT_NE((outcome.out + outcome.err).find(c.said), std::string::npos)
        << outcome.out << outcome.err;
    if (c.exitCode == 2) EXPECT_EQ(outcome.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, FlagModes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// The picture of the carousel at a card: the last patient's card is another picture than the
// first card, which the carousel opens at without --patient.
TEST(CarouselPicture, PatientChoosesTheCardInThePicture) {
    const testing_support::TempDir work;
    const auto shot = [&](const std::string& name, std::vector<std::string> more) {
        std::vector<std::string> args = {"--scene",      "4-CharacterSelection",
                                         "--screenshot", (work.path() / name).string(),
                                         "--at",         "1"};
        args.insert(args.end(), more.begin(), more.end());
        const cli_test::Outcome outcome = cli_test::Run(Args(args, work.path()), work.path());
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        return cli_test::ReadFile(work.path() / name);
    };
    const std::string first = shot("first.png", {});
    const std::string zero = shot("zero.png", {"--patient", "0"});
    const std::string last = shot("last.png", {"--patient", std::to_string(kLastPatient)});
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(zero, first);
    EXPECT_NE(last, first);
}

}  // namespace
