// A recording holds the digest of the scene state after every frame, and its replay compares each
// frame's: a whole treatment on either route replays with every digest alike, and a recording
// changed at one frame stops the replay at that frame, naming the node whose state differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Program.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Outcome;

std::vector<std::string> RawLines(const fs::path& file) {
    std::istringstream text(cli_test::ReadFile(file));
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(text, line)) lines.push_back(line);
    return lines;
}

class StateHash : public ::testing::Test {
  protected:
    // A treatment recorded headless on a fresh data folder (a copy of it kept for the replay).
    void Record(const std::string& route) {
        const Outcome run = cli_test::Run(
            {"--headless", "--autoplay", "--scene", "6-MainGame", "--patient", "4", "--route",
             route, "--data-dir", (dir / "recorded").string(), "--record", recording.string()},
            dir);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        raw = RawLines(recording);
        lines.clear();
        for (const std::string& line : raw) lines.push_back(nlohmann::ordered_json::parse(line));
        ASSERT_GT(lines.size(), 100u);
    }
    Outcome Replay() {
        return cli_test::Run({"--replay", recording.string(), "--data-dir",
                              (dir / ("replayed" + std::to_string(++replays))).string()},
                             dir);
    }

    testing_support::TempDir work;
    const fs::path dir = work.path();
    const fs::path recording = dir / "run.replay";
    std::vector<std::string> raw;
    std::vector<nlohmann::ordered_json> lines;
    int replays = 0;
};

TEST_F(StateHash, AWholeTreatmentReplaysWithTheStateAlikeAtEveryFrame) {
    for (const char* route : {"microscope", "blood-group"}) {
        SCOPED_TRACE(route);
        Record(route);
        // Every frame has its line, each with the digest; the first names every node.
        const std::uint64_t frames = lines.back().at("end").get<std::uint64_t>();
        ASSERT_EQ(lines.size(), frames + 2);
        for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
            ASSERT_TRUE(lines[i].contains("h")) << "line " << i + 1;
            ASSERT_EQ(lines[i].at("f").get<std::uint64_t>(), i);
        }
        ASSERT_GT(lines[1].at("s").size(), 50u);
        const Outcome replay = Replay();
        EXPECT_EQ(replay.exitCode, 0) << replay.err;
        fs::remove_all(dir / "recorded");
    }
}

TEST_F(StateHash, AStateChangedAtOneFrameStopsTheReplayThereNamingTheNode) {
    Record("microscope");
    // At frame 200 the recording says one node (the first whose state changed then) was
    // otherwise; every other frame is as played.
    const std::size_t at = 200;
    nlohmann::ordered_json& frame = lines[at];
    ASSERT_EQ(frame.at("f").get<std::size_t>(), at);
    ASSERT_FALSE(frame.at("s").empty()) << "some node moves at that frame";
    nlohmann::ordered_json& change = frame.at("s")[0];
    const std::string key = change[0].get<std::string>();
    ASSERT_EQ(key[0], '#') << "a node's part comes first";
    // The node's path, as the first frame named it.
    std::string path;
    for (const auto& first : lines[1].at("s")) {
        if (first[0] == key) path = first[2].get<std::string>();
    }
    ASSERT_FALSE(path.empty());
    change[1] = "0123456789abcdef";
    frame["h"] = "fedcba9876543210";
    raw[at] = frame.dump();
    std::string text;
    for (const std::string& line : raw) text += line + "\n";
    cli_test::WriteFile(recording, text);

    const Outcome replay = Replay();
    EXPECT_NE(replay.exitCode, 0);
    EXPECT_NE(replay.err.find("frame " + std::to_string(at) + ": "), std::string::npos)
        << replay.err;
    EXPECT_NE(replay.err.find("the state differs from the recording's, first at " + path),
              std::string::npos)
        << replay.err;
}

}  // namespace
