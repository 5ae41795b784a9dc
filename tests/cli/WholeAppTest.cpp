// The whole app played by the program itself, from the logo, with the local ad network: two
// treatments, then the quit pop-up's yes. The trace shows the screens in the order a player goes
// round them, the consent form answered, the banner, the app-open ad after the pre-loading screen
// and the interstitials at their placements; a second start on the same data folder asks for no
// consent and plays to the end again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Program.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

std::vector<nlohmann::json> TraceLines(const fs::path& file) {
    std::istringstream text(cli_test::ReadFile(file));
    std::vector<nlohmann::json> lines;
    std::string line;
    while (std::getline(text, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// One start of the program playing the whole app headless on the data folder `work`/data.
std::vector<nlohmann::json> PlayWholeApp(const fs::path& work, int rounds, const std::string& name,
                                         const Strings& more = {}) {
    const fs::path trace = work / (name + ".jsonl");
    Strings args = {"--headless", "--autoplay",  "--rounds",   std::to_string(rounds),
                    "--patient",  "3",           "--data-dir", (work / "data").string(),
                    "--trace",    trace.string()};
    args.insert(args.end(), more.begin(), more.end());
    const cli_test::Outcome outcome = cli_test::Run(args, work);
    EXPECT_TRUE(outcome.exited) << outcome.err;
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    const std::string played = "autoplay: played " + std::to_string(rounds) + " treatment";
    EXPECT_NE(outcome.out.find(played), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("then quit from the menu"), std::string::npos) << outcome.out;
    return TraceLines(trace);
}

bool IsFullScreen(const nlohmann::json& line) {
    const std::string format = line.value("format", "");
    return format == "interstitial" || format == "app-open" || format == "rewarded";
}

bool AdEvent(const nlohmann::json& line, const std::string& event) {
    return line.value("ev", "") == "adsdk" && line.value("event", "") == event;
}

// Game time stands still behind every full-screen ad, from the call that asks for it to its close,
// and runs again right after: every full-screen wait (the time scale at 0) ends with the time scale
// back at 1, whether an ad was shown in it or not, within its routine's wait plus the ad's time on
// screen (the autoplay closes an ad once its close button shows). At most one ad shows per wait.
// Returns each wait's length in real seconds and whether an ad showed in it.
std::vector<std::pair<double, bool>> ExpectGameTimeHeldBehindEveryFullScreenAd(
    const std::vector<nlohmann::json>& trace) {
    constexpr double kLongestWait = 12.0;  // a routine's wait (6 s at most), then an ad till closed
    std::vector<std::pair<double, bool>> waits;
    double scale = 1.0;
    double waitBegan = 0.0;
    int opened = 0;
    int closed = 0;
    for (const auto& line : trace) {
        if (line.value("ev", "") == "timescale") {
            const double value = line["value"];
            if (value == 0.0 && scale != 0.0) {
                waitBegan = line["rt"];
                waits.emplace_back(0.0, false);
            } else if (value == 1.0 && scale == 0.0) {
                waits.back().first = line.value("rt", 0.0) - waitBegan;
                EXPECT_LE(waits.back().first, kLongestWait) << "the wait ending at " << line.dump();
            } else {
                ADD_FAILURE() << "the time scale goes from " << scale << " to " << value << ": "
                              << line.dump();
            }
            scale = value;
        }
        if (!IsFullScreen(line)) continue;
        if (AdEvent(line, "opened")) {
            ++opened;
            EXPECT_EQ(scale, 0.0) << line.dump();
            if (waits.empty()) continue;  // said above: the scale was not 0
            EXPECT_FALSE(waits.back().second) << "a second ad in one wait: " << line.dump();
            waits.back().second = true;
        }
        if (AdEvent(line, "closed")) {
            ++closed;
            EXPECT_EQ(scale, 0.0) << line.dump();
        }
    }
    EXPECT_GT(opened, 0) << "no full-screen ad was shown";
    EXPECT_EQ(closed, opened) << "every ad shown was closed";
    EXPECT_EQ(scale, 1.0) << "the time scale stayed where the last wait left it";
    return waits;
}

TEST(WholeApp, AutoplayGoesRoundTheAppTwiceFromTheLogoWithItsAdsAndQuitsFromTheMenu) {
    testing_support::TempDir work;
    const auto trace = PlayWholeApp(work.path(), 2, "first");

    Strings scenes;
    Strings steps;
    Strings warnings;
    Strings consentOps;
    Strings bannerEvents;
    Strings placementTags;          // the debug tags of the full-screen placements, in order
    Strings interstitialsOpenedOn;  // the screen under each interstitial shown
    Strings appOpensOpenedOn;       // the screen under each app-open ad shown
    int interstitialsAskedFor = 0;  // ShowInterstitial calls of the placements
    bool bannerShownOnAScreen = false;
    std::string scene;
    for (const auto& line : trace) {
        const std::string ev = line.value("ev", "");
        if (ev == "scene") scenes.push_back(scene = line["name"]);
        if (ev == "autoplay") steps.push_back(line["step"]);
        if (ev == "consent") consentOps.push_back(line["op"]);
        if (ev == "log" && line.value("level", "") == "warning") warnings.push_back(line["text"]);
        if (ev == "log" && line.value("text", "").rfind("Show_Ad_On_", 0) == 0) {
            placementTags.push_back(line["text"]);
        }
        if (ev == "adsdk" && line.value("format", "") == "banner") {
            bannerEvents.push_back(line["event"]);
        }
        if (ev == "adsdk" && line.value("format", "") == "interstitial" &&
            AdEvent(line, "opened")) {
            interstitialsOpenedOn.push_back(scene);
        }
        if (ev == "adsdk" && line.value("format", "") == "app-open" && AdEvent(line, "opened")) {
            appOpensOpenedOn.push_back(scene);
        }
        if (ev == "ad" && line.value("operation", "") == "ShowInterstitial")
            ++interstitialsAskedFor;
        // The banner's view on screen over a screen that wants it.
        if (ev == "active" && line.value("node", "") == "LocalAdBanner" &&
            line.value("on", false)) {
            bannerShownOnAScreen = true;
        }
    }
    const Strings expected = {"0-Logo",     "0-EmptyScene",         "1-PreLoading",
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

    // The first start asks for consent: the form is shown once and the autoplay answers it once,
    // as a player would.
    EXPECT_EQ(std::count(consentOps.begin(), consentOps.end(), "form"), 1);
    EXPECT_EQ(std::count(consentOps.begin(), consentOps.end(), "answer"), 1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "consent form: answer"), 1);
    // With consent the ads are initialised: a banner loads, and shows on the screens that want it.
    EXPECT_NE(std::find(bannerEvents.begin(), bannerEvents.end(), "loaded"), bannerEvents.end());
    EXPECT_TRUE(bannerShownOnAScreen);

    // Every interstitial the placements ask for is filled by the local network and shown: at the
    // patient selection on the way to the detail screen, in the treatments (after the tablet, on
    // the microscope route after the magnifier, on the blood-group route after the fourth
    // pop-up) and on each end screen. The autoplay closes each once its close button shows.
    EXPECT_EQ(placementTags,
              (Strings{"Show_Ad_On_Patient_Selection", "Show_Ad_On_After_Tablet_Chew",
                       "Show_Ad_On_Magnifier_Arrival", "Show_Ad_On_Level_Complete",
                       "Show_Ad_On_After_Tablet_Chew", "Show_Ad_On_Fourth_PopUp_Ok",
                       "Show_Ad_On_Level_Complete"}));
    EXPECT_EQ(interstitialsOpenedOn,
              (Strings{"4-CharacterSelection", "6-MainGame", "6-MainGame", "7-EndScene",
                       "6-MainGame", "6-MainGame", "7-EndScene"}));
    EXPECT_EQ(interstitialsAskedFor, static_cast<int>(interstitialsOpenedOn.size()));
    // The pre-loading screen asks for the app-open ad on its way to the menu; no other return
    // to the app happens in this run.
    EXPECT_EQ(appOpensOpenedOn, Strings{"1-PreLoading"});
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "full-screen ad: close"),
              static_cast<long>(interstitialsOpenedOn.size() + appOpensOpenedOn.size()));
    ExpectGameTimeHeldBehindEveryFullScreenAd(trace);
}

// The answer of the first start is kept: the next start shows no form, initialises the ads in the
// ad controller's start step (before the consent update it still asks for has answered), and
// plays to the end.
TEST(WholeApp, ASecondStartOnTheSameDataFolderAsksNoConsentAndInitialisesTheAdsAtOnce) {
    testing_support::TempDir work;
    PlayWholeApp(work.path(), 1, "first");
    const auto trace = PlayWholeApp(work.path(), 1, "second");

    int initialisedInStartStep = -1;  // frame of the line
    int updateAnswered = -1;
    Strings consentOps;
    Strings steps;
    for (const auto& line : trace) {
        const std::string ev = line.value("ev", "");
        if (ev == "log" && line.value("text", "") == "InitializeSDK-FROMAdsManager") {
            initialisedInStartStep = line["f"];
        }
        if (ev == "consent") {
            consentOps.push_back(line["op"]);
            if (line["op"] == "update" && updateAnswered < 0) updateAnswered = line["f"];
        }
        if (ev == "autoplay") steps.push_back(line["step"]);
    }
    EXPECT_EQ(initialisedInStartStep, 1) << "the logo's first frame, where the controller starts";
    EXPECT_GT(updateAnswered, initialisedInStartStep) << "the consent update still runs";
    EXPECT_EQ(std::count(consentOps.begin(), consentOps.end(), "form"), 0);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "consent form: answer"), 0);
    ExpectGameTimeHeldBehindEveryFullScreenAd(trace);
}

// A first start whose kept remote values skip the first two interstitial requests (a skip count
// reaches the ad controller through the loader's first save), on a network that fills no app-open
// ad: the skipped requests load nothing, so the patient selection's placement finds no ad, and the
// app-open wait ends after its 6 s with no ad, game time running again.
TEST(WholeApp, KeptSkipCountHoldsBackTheFirstInterstitialsAndAnUnfilledAppOpenWaitEnds) {
    testing_support::TempDir work;
    fs::create_directories(work.path() / "data");
    cli_test::WriteFile(work.path() / "data" / "remote-config.json",
                        R"({"interstitial_after_attempt": "2"})");
    cli_test::WriteFile(work.path() / "settings.json",
                        R"({"localAds": {"appOpen": {"fillRate": 0}}})");
    const auto trace = PlayWholeApp(work.path(), 1, "skips",
                                    {"--settings", (work.path() / "settings.json").string()});

    int requests = 0;
    int loaded = 0;
    Strings interstitialsOpenedOn;
    Strings appOpenEvents;
    std::string scene;
    for (const auto& line : trace) {
        const std::string ev = line.value("ev", "");
        if (ev == "scene") scene = line["name"];
        if (ev == "ad" && line.value("operation", "") == "RequestInterstitial") ++requests;
        if (ev != "adsdk") continue;
        const std::string format = line.value("format", "");
        if (format == "interstitial" && AdEvent(line, "loaded")) ++loaded;
        if (format == "interstitial" && AdEvent(line, "opened")) {
            interstitialsOpenedOn.push_back(scene);
        }
        if (format == "app-open") appOpenEvents.push_back(line["event"]);
    }
    EXPECT_EQ(requests - loaded, 2) << requests << " requests, " << loaded << " loads";
    EXPECT_EQ(interstitialsOpenedOn, (Strings{"6-MainGame", "6-MainGame", "7-EndScene"}))
        << "the patient selection's placement finds no ad";
    EXPECT_EQ(appOpenEvents, Strings{"load-failed"});
    const auto waits = ExpectGameTimeHeldBehindEveryFullScreenAd(trace);
    ASSERT_FALSE(waits.empty());
    EXPECT_FALSE(waits.front().second) << "the app-open wait shows no ad";
    EXPECT_NEAR(waits.front().first, 6.0, 1.0 / 60) << "the app-open wait lasts its 6 s";
}

}  // namespace
