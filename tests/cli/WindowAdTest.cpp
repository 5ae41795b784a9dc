// The program in its window on a private X display, played by real X mouse events (xdotool): the
// player answers the consent form and closes the app-open ad with its close button, and the game
// goes on to the menu.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Program.h"
#include "frontend/XvfbDisplay.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/consent/LocalConsent.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using engine::Vec2;
using Json = nlohmann::json;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool OnPath(const std::string& name) {
    std::stringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (::access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Where the program's window shows a node, in window pixels from the top left: laid out in a
// world of this test whose screen has the window's size, by the same code.
Vec2 InWindow(const testing_support::World& world, const std::string& path) {
    const Vec2 p = world.ScreenPointOf(world.Get(path));
    return {p.x, kHeight - p.y};
}

Vec2 ConsentButtonInWindow() {
    testing_support::World world;
    world.engine().screen().SetSize(kWidth, kHeight);
    consent::LocalConsent sdk(world.engine(), world.dataDir());
    consent::ConsentRequestParameters parameters;
    parameters.debugSettings = consent::ConsentDebugSettings{consent::DebugGeography::EEA, {}};
    sdk.Update(parameters, [](std::optional<consent::FormError>) {});
    world.Frame();
    sdk.LoadAndShowConsentFormIfRequired([](std::optional<consent::FormError>) {});
    world.Frame();
    return InWindow(world, "ConsentForm/consentButton");
}

Vec2 AppOpenCloseButtonInWindow() {
    testing_support::World world;
    world.engine().screen().SetSize(kWidth, kHeight);
    ads::LocalAdSettings settings;
    settings.appOpen.loadLatency = 0.0;
    ads::LocalAdNetwork network(world.engine(), settings);
    std::shared_ptr<ads::AppOpenAd> ad;
    network.LoadAppOpenAd(
        "unit", engine::Orientation::Landscape, {},
        [&ad](std::shared_ptr<ads::AppOpenAd> loaded, std::optional<ads::AdError>) {
            ad = std::move(loaded);
            if (ad) ad->Show();
        });
    world.RunUntil(
        [&] {
            const engine::Node* close = world.Find("LocalAd/closeButton");
            return close && close->activeInHierarchy();
        },
        2.0);
    return InWindow(world, "LocalAd/closeButton");
}

// The complete lines the running program has written to its trace so far.
std::vector<Json> TraceSoFar(const fs::path& file) {
    std::istringstream text(cli_test::ReadFile(file));
    std::vector<Json> lines;
    std::string line;
    while (std::getline(text, line)) {
        if (text.eof()) break;  // still being written
        lines.push_back(Json::parse(line));
    }
    return lines;
}

class WindowAd : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto& display = frontend_test::XvfbDisplay::Shared();
        if (!display.ready() || !OnPath("xdotool")) {
            const std::string missing =
                display.ready() ? "xdotool is not on PATH" : display.reason();
            if (std::getenv("PC_REQUIRE_WINDOW_TESTS")) FAIL() << missing;
            GTEST_SKIP() << "window test skipped: " << missing;
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The session bus library keeps a buffer for the life of the process, which the leak
        // checker of sanitizer builds would report at the program's exit.
        const fs::path suppressions = work_.path() / "lsan.supp";
        cli_test::WriteFile(suppressions, "leak:libdbus-1.so\n");
        ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions.string()).c_str(), 1);
    }

    // A press and a release of the left button at a point of the game's window.
    void Click(Vec2 at) {
        const fs::path folder = work_.path() / ("xdotool-" + std::to_string(clicks_++));
        fs::create_directories(folder);
        cli_test::Program xdotool(
            "xdotool",
            {"search", "--sync", "--name", "^Pocket Clinic$", "mousemove", "--window", "%1",
             std::to_string(static_cast<int>(at.x)), std::to_string(static_cast<int>(at.y)),
             "mousedown", "1", "sleep", "0.2", "mouseup", "1"},
            folder);
        const cli_test::Outcome outcome = xdotool.Wait(std::chrono::seconds(30));
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    }

    // Waits (bounded) until a line of the trace holds.
    bool Seen(const std::function<bool(const Json&)>& holds) {
        return cli_test::WaitFor([&] {
            for (const Json& line : TraceSoFar(trace())) {
                if (holds(line)) return true;
            }
            return false;
        });
    }

    fs::path trace() const { return work_.path() / "trace.jsonl"; }
    const fs::path& work() const { return work_.path(); }

  private:
    testing_support::TempDir work_;
    int clicks_ = 0;
};

bool Event(const Json& line, const std::string& ev, const std::string& key,
           const std::string& value) {
    return line.value("ev", "") == ev && line.value(key, "") == value;
}

TEST_F(WindowAd, ThePlayerAnswersTheConsentFormAndClosesTheAppOpenAdWithTheMouse) {
    const Vec2 consentButton = ConsentButtonInWindow();
    const Vec2 closeButton = AppOpenCloseButtonInWindow();
    const fs::path gameFolder = work() / "game";
    fs::create_directories(gameFolder);
    cli_test::Program game({"--scene", "1-PreLoading", "--window", "1280x720", "--data-dir",
                            (work() / "data").string(), "--trace", trace().string()},
                           gameFolder);

    ASSERT_TRUE(Seen([](const Json& l) { return Event(l, "consent", "op", "form"); }))
        << cli_test::ReadFile(gameFolder / "stderr.txt");
    Click(consentButton);
    ASSERT_TRUE(Seen([](const Json& l) { return Event(l, "consent", "op", "answer"); }));
    // The pre-loading screen asks for the app-open ad 6 s in; it shows after the 6 s wait.
    ASSERT_TRUE(Seen([](const Json& l) {
        return Event(l, "adsdk", "format", "app-open") && l.value("event", "") == "opened";
    }));
    Click(closeButton);
    ASSERT_TRUE(Seen([](const Json& l) { return Event(l, "scene", "name", "2-MainMenu"); }));
    const cli_test::Outcome outcome = game.Stop();

    std::vector<std::string> taps;
    double scaleAtMenu = -1.0;
    double scale = 1.0;
    for (const Json& line : TraceSoFar(trace())) {
        if (Event(line, "input", "kind", "tap")) taps.push_back(line["node"]);
        if (line.value("ev", "") == "timescale") scale = line["value"];
        if (Event(line, "scene", "name", "2-MainMenu")) scaleAtMenu = scale;
    }
    EXPECT_EQ(taps, (std::vector<std::string>{"ConsentForm/consentButton", "LocalAd/closeButton"}))
        << outcome.err;
    EXPECT_EQ(scaleAtMenu, 1.0) << "the game runs again once the ad is closed";
}

}  // namespace
