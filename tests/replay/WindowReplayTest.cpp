// A run in the window, played with real X mouse events and recorded, replays headless to the same
// trace. The window runs on the display's clock, so every frame has its own time step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "ReplayRuns.h"
#include "cli/Program.h"
#include "frontend/XvfbDisplay.h"
#include "support/World.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// What xdotool prints, bounded in time; empty when it failed.
std::string Xdotool(const std::string& args) {
    std::string out;
    if (FILE* pipe = ::popen(("timeout 20 xdotool " + args + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        if (::pclose(pipe) != 0) return {};
    }
    return out;
}

class WindowReplay : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string missing;
        const auto& display = frontend_test::XvfbDisplay::Shared();
        if (!display.ready()) missing = "no display: " + display.reason();
        if (missing.empty() && !OnPath("xdotool")) {
            missing = "xdotool is not installed (it sends the real X mouse and key events)";
        }
        if (!missing.empty()) {
            if (std::getenv("PC_REQUIRE_WINDOW_TESTS")) FAIL() << missing;
            GTEST_SKIP() << "window replay test skipped: " << missing;
        }
        // Software drawing and a silent sound device, as on a machine without a GPU or speakers.
        // The display's session bus keeps a buffer for the life of the process, and the
        // sanitizer runtimes keep their own allocations: neither is a leak of the game's.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The software picture goes to the window through X shared memory, not through an OpenGL
        // texture: SDL would load the display's software GL driver for it and unload it at exit,
        // and what that driver keeps for life could then not be told from a leak of the game's.
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        cli_test::WriteFile(dir / "lsan.supp",
                            "leak:libdbus-1.so\nleak:libubsan.so\nleak:libasan.so\n");
        ::setenv("LSAN_OPTIONS", ("suppressions=" + (dir / "lsan.supp").string()).c_str(), 1);
    }

    // How many times the window run's trace holds `text` (the trace reaches its file within a
    // second).
    int TraceCount(const std::string& text) {
        const std::string trace = cli_test::ReadFile(dir / "window.jsonl");
        int count = 0;
        for (auto at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1)) {
            ++count;
        }
        return count;
    }
    // Waits (bounded) for the window run's trace to hold `text` at least `count` times.
    bool TraceShows(const std::string& text, int count = 1,
                    std::chrono::seconds limit = std::chrono::seconds(60)) {
        return cli_test::WaitFor([&] { return TraceCount(text) >= count; }, limit);
    }
    // A press and release at a point of the 1920×1080 reference canvas, in the window's points;
    // returns once the game has taken the release in.
    void Click(const std::string& window, double x, double y) {
        const int releases = TraceCount(kRelease);
        const int wx = static_cast<int>(x * kWidth / 1920.0);
        const int wy = kHeight - static_cast<int>(y * kHeight / 1080.0);
        Xdotool("mousemove --window " + window + " " + std::to_string(wx) + " " +
                std::to_string(wy) + " click 1");
        TraceShows(kRelease, releases + 1, 10s);
    }
    // Clicks at the point until the trace holds `text` `count` times: a click that comes while
    // the screen still moves in is taken in but answered by nothing, and the player clicks again.
    bool ClickUntil(const std::string& window, double x, double y, const std::string& text,
                    int count = 1) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            Click(window, x, y);
            if (TraceShows(text, count, 3s)) return true;
        }
        return false;
    }

    static constexpr const char* kRelease = R"("kind":"up")";
    testing_support::TempDir work;
    const fs::path dir = work.path();
};

TEST_F(WindowReplay, AWindowRunPlayedWithTheMouseReplaysHeadlessToTheSameTrace) {
    // The run starts on the menu, where the consent form of a first run shows as it does on the
    // start-up screens; the app-open ad finds no fill here. Closing ads with the mouse has its own
    // window test.
    replay_test::WriteSettings(dir / "settings.json",
                               {{"localAds", {{"appOpen", {{"fillRate", 0}}}}}});
    cli_test::Program game(
        {"--data-dir", (dir / "window-data").string(), "--record", (dir / "window.replay").string(),
         "--trace", (dir / "window.jsonl").string(), "--window", "1280x720", "--settings",
         (dir / "settings.json").string(), "--scene", "2-MainMenu"},
        dir);
    std::string window = Xdotool("search --sync --name '^Pocket Clinic$'");
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << "the game's window never appeared";

    // The consent form, answered with the mouse, over the menu.
    ASSERT_TRUE(TraceShows(R"("op":"form")"));
    ASSERT_TRUE(ClickUntil(window, 700, 330, R"("op":"answer")")) << "the form never took the tap";
    // A stray tap and a drag over the menu, then play, and the carousel's next button twice.
    Click(window, 300, 900);
    const int releases = TraceCount(kRelease);
    Xdotool("mousemove --window " + window + " 200 200 mousedown 1 mousemove --window " + window +
            " 260 240 mousemove --window " + window + " 320 300 mouseup 1");
    ASSERT_TRUE(TraceShows(kRelease, releases + 1, 10s)) << "the drag never reached the game";
    ASSERT_TRUE(ClickUntil(window, 960, 560, R"("name":"4-CharacterSelection")"));
    const std::string next = R"("kind":"tap","node":"canvas/NextButton")";
    ASSERT_TRUE(ClickUntil(window, 1620, 500, next, 1));
    ASSERT_TRUE(ClickUntil(window, 1620, 500, next, 2));
    // The player closes the window.
    const cli_test::Outcome played = game.Stop();
    ASSERT_TRUE(played.exited && played.exitCode == 0) << played.err;
    ASSERT_NE(cli_test::ReadFile(dir / "window.jsonl").find("canvas/NextButton"), std::string::npos)
        << "the taps reached the carousel";

    const cli_test::Outcome replayed = cli_test::Run(
        {"--replay", (dir / "window.replay").string(), "--data-dir", (dir / "replay-data").string(),
         "--trace", (dir / "replayed.jsonl").string()},
        dir);
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    const auto recorded = replay_test::ReplayableLines(dir / "window.jsonl");
    EXPECT_EQ(replay_test::FirstDifference(recorded,
                                           replay_test::ReplayableLines(dir / "replayed.jsonl")),
              "");
    const std::string file = cli_test::ReadFile(dir / "window.replay");
    EXPECT_NE(file.find(R"("screen":[1280,720])"), std::string::npos);
    EXPECT_NE(file.find(R"(["move",)"), std::string::npos);
    EXPECT_NE(file.find(R"("focus":[true])"), std::string::npos);
}

}  // namespace
