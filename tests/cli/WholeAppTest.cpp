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
    std::vector<std::string> consentAnswers;
    std::vector<std::string> bannerEvents;
    std::vector<double> timeScales;
    for (const auto& line : TraceLines(trace)) {
        const std::string ev = line.value("ev", "");
        if (ev == "consent" && line.value("op", "") == "answer") {
            consentAnswers.push_back(line["answer"]);
        }
        if (ev == "adsdk" && line.value("format", "") == "banner") {
            bannerEvents.push_back(line["event"]);
        }
        if (ev == "timescale") timeScales.push_back(line["value"]);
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

    // The first start asks for consent: the autoplay answers the dialog once, as a player would.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "consent form: answer"), 1);
    EXPECT_EQ(consentAnswers.size(), 1u);
    // With consent the ads are initialised: a banner loads.
    EXPECT_NE(std::find(bannerEvents.begin(), bannerEvents.end(), "loaded"), bannerEvents.end());
    // Game time stands still behind every full-screen ad and runs again after it.
    for (std::size_t i = 0; i < timeScales.size(); ++i) {
        if (timeScales[i] != 0.0) continue;
        ASSERT_LT(i + 1, timeScales.size()) << "the time scale stayed at 0 to the end";
        EXPECT_EQ(timeScales[i + 1], 1.0) << "change " << i + 1;
    }
    ASSERT_FALSE(timeScales.empty()) << "no full-screen ad was awaited";
    EXPECT_EQ(timeScales.back(), 1.0);
}

}  // namespace
