// The whole app played by the program itself, from the logo: two treatments, then the quit
// pop-up's yes. The trace shows the screens in the order a player goes round them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Program.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::json> TraceLines(const fs::path& file) {
    std::istringstream text(cli_test::ReadFile(file));
    std::vector<nlohmann::json> lines;
    std::string line;
    while (std::getline(text, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(WholeApp, AutoplayGoesRoundTheAppTwiceFromTheLogoAndQuitsFromTheMenu) {
    testing_support::TempDir work;
    const fs::path trace = work.path() / "trace.jsonl";
    const cli_test::Outcome outcome =
        cli_test::Run({"--headless", "--autoplay", "--rounds", "2", "--patient", "3", "--data-dir",
                       (work.path() / "data").string(), "--trace", trace.string()},
                      work.path());
    ASSERT_TRUE(outcome.exited) << outcome.err;
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("autoplay: played 2 treatments, then quit from the menu"),
              std::string::npos)
        << outcome.out;

    std::vector<std::string> scenes;
    std::vector<std::string> steps;
    std::vector<std::string> warnings;
    std::vector<int> chosen;
    for (const auto& line : TraceLines(trace)) {
        const std::string ev = line.value("ev", "");
        if (ev == "scene") scenes.push_back(line["name"]);
        if (ev == "autoplay") steps.push_back(line["step"]);
        if (ev == "log" && line.value("level", "") == "warning") warnings.push_back(line["text"]);
    }
    const std::vector<std::string> expected = {
        "0-Logo",     "0-EmptyScene",         "1-PreLoading",
        "2-MainMenu", "4-CharacterSelection", "5-PatientDetail",
        "6-MainGame", "7-EndScene",           "5-PatientDetail",
        "6-MainGame", "7-EndScene",           "2-MainMenu"};
    EXPECT_EQ(scenes, expected);
    // The carousel was walked from the first patient to the one asked for, and the quit came
    // through the back key and the pop-up's yes.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "carousel: next"), 3);
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[steps.size() - 2], "menu: back key");
    EXPECT_EQ(steps.back(), "menu: quit, yes");
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
