// Every build plays the same game: a short monkey run and one treatment, whose trace holds the
// scene state's digest after every frame, give this build the counts and the trace (its real time
// aside) that a release build gave when scripts/same-game.sh wrote tests/cli/same-game.txt. Two
// compilers that order a call's arguments, or round a multiply and add, each their own way would
// play two games.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "Program.h"
#include "platform/engine/ReplayFile.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;

// What scripts/same-game.sh writes for the round played by this build.
std::string PlayTheRound(const fs::path& work) {
    const fs::path trace = work / "treatment.jsonl";
    const cli_test::Outcome treatment =
        cli_test::Run({"--headless", "--autoplay", "--scene", "6-MainGame", "--patient", "5",
                       "--route", "microscope", "--data-dir", (work / "treatment").string(),
                       "--trace", trace.string(), "--trace-hashes"},
                      work);
    EXPECT_EQ(treatment.exitCode, 0) << treatment.err;
    // The trace without its real time (the first "rt" of each line).
    std::istringstream lines(cli_test::ReadFile(trace));
    std::string text, line;
    while (std::getline(lines, line)) {
        if (const std::size_t at = line.find("\"rt\":"); at != std::string::npos) {
            const std::size_t end = line.find_first_of(",}", at);
            if (end != std::string::npos && line[end] == ',') line.erase(at, end + 1 - at);
        }
        text += line + "\n";
    }
    EXPECT_NE(text.find("\"ev\":\"state\""), std::string::npos) << "the digests are traced";
    const cli_test::Outcome monkey =
        cli_test::Run({"--headless", "--monkey", "--seed", "3", "--seconds", "90", "--data-dir",
                       (work / "monkey").string()},
                      work);
    EXPECT_EQ(monkey.exitCode, 0) << monkey.err;
    std::string counts;
    std::istringstream out(monkey.out);
    while (std::getline(out, line)) {
        if (line.rfind("monkey: seed", 0) == 0) counts = line;
    }
    return "treatment " + engine::ContentHash(text) + "\n" + counts + "\n";
}

TEST(SameGame, EveryBuildPlaysTheRoundTheDigestsHold) {
    const char* source = std::getenv("PC_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string expected = cli_test::ReadFile(fs::path(source) / "tests/cli/same-game.txt");
    testing_support::TempDir work;
    EXPECT_EQ(PlayTheRound(work.path()), expected)
        << "this build plays another game than the one tests/cli/same-game.txt describes: if the "
           "game was changed on purpose, write it again with scripts/same-game.sh from a release "
           "build, then see that this build agrees";
}

}  // namespace
