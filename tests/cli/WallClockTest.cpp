// Runs paced by the wall clock: --realtime, and what a run killed midway leaves of its trace.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Program.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Outcome;
using cli_test::Program;
using Clock = std::chrono::steady_clock;

// The whole lines of a trace file; a last line cut short by the kill is left out.
std::vector<nlohmann::json> TraceLines(const fs::path& file) {
    std::istringstream text(cli_test::ReadFile(file));
    std::vector<nlohmann::json> lines;
    std::string line;
    while (std::getline(text, line)) {
        if (text.eof()) break;
        lines.push_back(nlohmann::json::parse(line));
    }
    return lines;
}

// The lines but those of services that answer from a worker thread (the analytics check that
// starts the remote configuration, the remote configuration itself): they land on whichever frame
// the answer comes, so only the rest of the trace is the same in every run.
std::vector<nlohmann::json> WithoutWorkerAnswers(std::vector<nlohmann::json> lines) {
    std::erase_if(lines, [](const nlohmann::json& line) {
        return line["ev"] == "log" || line["ev"] == "remoteconfig";
    });
    return lines;
}

// When and what, without the text that names the run's own folders.
nlohmann::json Moment(const nlohmann::json& line) {
    return {{"t", line["t"]}, {"rt", line["rt"]}, {"f", line["f"]}, {"ev", line["ev"]}};
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(WallClock, RealtimeAutoplayPlaysAtTheSpeedOfTheWallClock) {
    testing_support::TempDir work;
    const fs::path trace = work.path() / "trace.jsonl";
    const auto start = Clock::now();
    Program game({"--headless", "--autoplay", "--scene", "6-MainGame", "--realtime", "--patient",
                  "4", "--route", "blood-group", "--data-dir", (work.path() / "data").string(),
                  "--trace", trace.string()},
                 work.path());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // A treatment takes two minutes of game time, so paced by the clock it is still playing.
    EXPECT_TRUE(game.Running());
    const Outcome outcome = game.Kill();
    const double elapsed = Seconds(Clock::now() - start);
    EXPECT_EQ(outcome.out, "");
    const auto lines = TraceLines(trace);
    ASSERT_FALSE(lines.empty());
    EXPECT_LE(lines.back()["rt"].get<double>(), elapsed + 1.0 / 60.0) << "ran ahead of the clock";
    const bool played = std::any_of(lines.begin(), lines.end(),
                                    [](const auto& line) { return line["ev"] == "input"; });
    EXPECT_TRUE(played) << "the player never touched the screen";
}

TEST(WallClock, AKilledRunLeavesItsTraceUpToAboutASecondBeforeTheKill) {
    testing_support::TempDir work;
    const fs::path whole = work.path() / "whole.jsonl";
    const fs::path killed = work.path() / "killed.jsonl";
    // The fixed clock makes every run the same, so a run to its end shows what the killed one
    // had written.
    const Outcome toTheEnd =
        cli_test::Run({"--headless", "--scene", "6-MainGame", "--seconds", "2", "--data-dir",
                       (work.path() / "a").string(), "--trace", whole.string()},
                      work.path());
    ASSERT_EQ(toTheEnd.exitCode, 0) << toTheEnd.err;
    Program game({"--headless", "--scene", "6-MainGame", "--realtime", "--seconds", "60",
                  "--data-dir", (work.path() / "b").string(), "--trace", killed.string()},
                 work.path());
    // From the first write on the run is in its frame loop; it then plays on for `ran` seconds.
    ASSERT_TRUE(cli_test::WaitFor([&] { return fs::exists(killed) && fs::file_size(killed) > 0; }));
    const double ran = 2.5;
    std::this_thread::sleep_for(std::chrono::duration<double>(ran));
    ASSERT_TRUE(game.Running());
    game.Kill();

    const auto reference = WithoutWorkerAnswers(TraceLines(whole));
    const auto left = WithoutWorkerAnswers(TraceLines(killed));
    ASSERT_LE(left.size(), reference.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(Moment(left[i]), Moment(reference[i])) << "line " << i + 1;
    }
    // A second may be lost, and half a second more for a slow start of the kill.
    const double keptUpTo = ran - 1.0 - 0.5;
    std::size_t due = 0;
    while (due < reference.size() && reference[due]["rt"].get<double>() <= keptUpTo) ++due;
    ASSERT_GT(due, 0u);
    EXPECT_GE(left.size(), due) << "lines written before " << keptUpTo
                                << " s of real time are lost; last kept: "
                                << (left.empty() ? nlohmann::json() : left.back()).dump();
}

}  // namespace
