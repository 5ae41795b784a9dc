// Family mode as an operator turns it on: the flag or the settings file, and a whole run of the
// program that plays the app to its end with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Program.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/engine/ShippedFiles.h"
#include "services/BuildSettings.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;

// The program runs once from start to quit, writing a trace with one JSON object per line. The
// test then walks that trace in order: some lines are judged on the spot, others only set flags or
// counters that are checked after the loop.
TEST(FamilyModeProgram, AWholeAutoplayWithTheFlagPlaysToTheEndWithoutAWarning) {
    testing_support::TempDir work;
    const fs::path trace = work.path() / "trace.jsonl";
    const cli_test::Outcome outcome =
        cli_test::Run({"--headless", "--autoplay", "--family-mode", "--data-dir",
                       (work.path() / "data").string(), "--trace", trace.string()},
                      work.path());
    // These two are assertions that stop the test, since the trace of a run that hung or failed
    // would say little about family mode.
    ASSERT_TRUE(outcome.exited) << outcome.err;
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("autoplay: played 1 treatment, then quit from the menu"),
              std::string::npos)
        << outcome.out;
    std::istringstream lines(cli_test::ReadFile(trace));
    std::string line;
    int loads = 0;
    bool consentUpdated = false;
    std::vector<nlohmann::json> gates;
    bool played = false;  // the treatment has been on screen
    int fullScreenShown = 0;
    while (std::getline(lines, line)) {
        const auto e = nlohmann::json::parse(line);
        const std::string ev = e.value("ev", "");
        // The flag is set in trace order, so an ad opened on an earlier line than this scene still
        // finds it false and fails below.
        if (ev == "scene" && e.value("name", "") == "6-MainGame") played = true;
        // This check stands apart from the chain below, whose adsdk branch skips every event but
        // loaded and load-failed and so would never reach an opened one.
        if (ev == "adsdk" && e.value("event", "") == "opened") {
            EXPECT_TRUE(played) << "a full-screen ad before the first treatment: " << line;
            ++fullScreenShown;
        }
        if (ev == "log") {
            EXPECT_NE(e.value("level", ""), "warning") << line;
        } else if (ev == "adsdk") {
            EXPECT_NE(e.value("format", ""), "app-open") << line;
            const std::string event = e.value("event", "");
            // Only the outcome of a load is held to the marks of its request. A failed load counts
            // too, as it was asked for all the same.
            if (event != "loaded" && event != "load-failed") continue;
            ++loads;
            // The fallback is false, so a line that lacks the field fails just as one that says
            // false does.
            EXPECT_TRUE(e.value("childDirected", false)) << line;
            EXPECT_EQ(e.value("request", ""), "non-personalised") << line;
            if (event == "loaded") {
                const std::string creative = e.value("creative", "");
                // The search needs its begin and end from one container, so the list is kept in a
                // local instead of being asked for twice.
                const auto all = ads::LocalCreatives();
                EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const ads::LocalCreative& c) {
                    return c.id == creative && c.familySafe;
                })) << line;
            }
        } else if (ev == "gate") {
            // Gates are only gathered here, because the test is about how many there were as well
            // as what the one says.
            gates.push_back(e);
        } else if (ev == "ad") {
            EXPECT_NE(e.value("operation", ""), "RequestAppOpenAd") << line;
        } else if (ev == "consent") {
            EXPECT_NE(e.value("op", ""), "form") << "no consent form in family mode";
            if (e.value("op", "") == "update") {
                consentUpdated = true;
                EXPECT_TRUE(e.value("underAge", false)) << line;
            }
        }
    }
    // The checks inside the loop pass trivially on a trace without ads or consent lines. These
    // three make sure there was something to judge.
    EXPECT_GT(loads, 0) << "the run asked for ads";
    EXPECT_GT(fullScreenShown, 0) << "after the treatment the interstitials show";
    EXPECT_TRUE(consentUpdated);
    // The player asks for the privacy page once, as a parent would, and answers its gate.
    ASSERT_EQ(gates.size(), 1u);
    EXPECT_EQ(gates[0].value("link", ""), "https://pocket-clinic.example/privacy/0");
    EXPECT_TRUE(gates[0].value("passed", false));
}

// The file written here holds the single key familyMode, so it also shows that a settings file may
// leave the other keys out.
TEST(FamilyModeProgram, TheSettingsFileTurnsItOnAndTheShippedOneLeavesItOff) {
    testing_support::TempDir work;
    const fs::path file = work.path() / "settings.json";
    cli_test::WriteFile(file, R"({"familyMode": true})");
    std::string error;
    const auto settings = LoadBuildSettings(file, error);
    ASSERT_TRUE(settings) << error;
    EXPECT_TRUE(settings->familyMode);
    const auto shipped = LoadBuildSettings(engine::ShippedFolder() / "settings.json", error);
    ASSERT_TRUE(shipped) << error;
    EXPECT_FALSE(shipped->familyMode);
}

// The value "yes" is a JSON string, not a boolean. It has to end the program with exit code 2 and
// an error that names both the key and the values it takes.
TEST(FamilyModeProgram, ASettingThatIsNotTrueOrFalseStopsTheStart) {
    testing_support::TempDir work;
    const fs::path settings = work.path() / "settings.json";
    cli_test::WriteFile(settings, R"({"familyMode": "yes"})");
    const cli_test::Outcome outcome =
        cli_test::Run({"--headless", "--seconds", "0.1", "--settings", settings.string(),
                       "--data-dir", (work.path() / "data").string()},
                      work.path());
    ASSERT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("'familyMode'"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("true or false"), std::string::npos) << outcome.err;
    // The run was given this folder as its data directory, so its absence shows that the settings
    // were refused before any saving began.
    EXPECT_FALSE(fs::exists(work.path() / "data")) << "nothing written before the refusal";
}

}  // namespace

namespace {

// A picture of the parental gate, as the demo takes it: the autoplay opens the privacy page on the
// menu and the gate asks its question. Taken twice on new data folders, the pictures are the same
// byte for byte, and so is the question: a picture is on the fixed clock, with no random draw.
TEST(FamilyModeProgram, APictureOfTheParentalGateIsTheSameOnEveryRun) {
    testing_support::TempDir work;
    std::vector<std::string> pictures;
    std::vector<std::string> questions;
    // Run 0 uses data0, gate0.png and trace0.jsonl, run 1 the same names with a 1, so neither
    // overwrites what the other leaves to compare.
    for (int run = 0; run < 2; ++run) {
        const fs::path data = work.path() / ("data" + std::to_string(run));
        const fs::path shot = work.path() / ("gate" + std::to_string(run) + ".png");
        const fs::path trace = work.path() / ("trace" + std::to_string(run) + ".jsonl");
        const cli_test::Outcome outcome = cli_test::Run(
            {"--family-mode", "--scene", "2-MainMenu", "--autoplay", "--at", "1.1", "--screenshot",
             shot.string(), "--data-dir", data.string(), "--trace", trace.string()},
            work.path());
        ASSERT_TRUE(outcome.exited) << outcome.err;
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
        pictures.push_back(cli_test::ReadFile(shot));
        std::istringstream lines(cli_test::ReadFile(trace));
        std::string line;
        std::string question;
        while (std::getline(lines, line)) {
            const auto e = nlohmann::json::parse(line);
            if (e.value("ev", "") == "text" &&
                e.value("node", "").find("question") != std::string::npos)
                question += e.value("text", "") + "|";
        }
        questions.push_back(question);
    }
    // Two empty strings are equal, so without this the comparison below would pass even if no
    // question had appeared. The picture gets the same guard.
    EXPECT_FALSE(questions[0].empty()) << "the gate asked its question by the picture's moment";
    EXPECT_EQ(questions[0], questions[1]);
    EXPECT_FALSE(pictures[0].empty());
    // EXPECT_EQ would print both PNG files into the log on a mismatch, so the comparison is made
    // first and only its result is reported.
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the two pictures differ";
}

}  // namespace
