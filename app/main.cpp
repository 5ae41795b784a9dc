// pocket-clinic: wires the data folder, the services, the scenes and the front end, then runs
// the first scene in a window, or headless on the fixed clock.
#include <CLI/CLI.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "autoplay/AutoplayPlayer.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/JsonLinesCrashLog.h"
#include "platform/engine/Engine.h"
#include "platform/store/SqliteStore.h"
#include "platform/web/SpawnLinkOpener.h"
#include "scenes/Scenes.h"

#if __has_include("frontend/Frontend.h") && defined(PC_HAVE_FRONTEND)
#include "frontend/Frontend.h"
#define PC_FRONTEND 1
#endif

namespace {

struct Options {
    bool headless = false;
    std::string scene;
    double seconds = 30.0;
    std::string trace;
    std::string dataDir;
    bool speed = true;
    bool realtime = false;
    std::string window = "1280x720";
    std::string screenshot;
    double at = 0.0;
    bool frameTime = false;
    bool autoplay = false;
    int patient = -1;
    std::string route;
    double pause = 0.35;
};

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "pocket-clinic";
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "pocket-clinic";
    }
    return std::filesystem::temp_directory_path() / "pocket-clinic";
}

bool ParseWindowSize(const std::string& text, int& w, int& h) {
    int width = 0, height = 0;
    char x = 0;
    if (std::sscanf(text.c_str(), "%d%c%d", &width, &x, &height) != 3 || (x != 'x' && x != 'X')) return false;
    if (width < 160 || height < 90 || width > 16384 || height > 16384) return false;
    w = width;
    h = height;
    return true;
}

// Runs the engine on the fixed clock until `seconds` of game time have passed or the game quits.
void RunFixed(engine::Engine& engine, double seconds, bool realtime) {
    const auto start = std::chrono::steady_clock::now();
    while (engine.time().gameTime + 1e-9 < seconds && !engine.application().quitRequested()) {
        engine.StepFixed();
        if (realtime) {
            std::this_thread::sleep_until(start + std::chrono::duration<double>(engine.time().realTime));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Pocket Clinic: a hospital game for kids. Without --headless it opens a window."};
    cli.add_flag("--headless", o.headless, "Run on the fixed clock without a window");
    cli.add_option("--scene", o.scene, "Scene to start at (default: the first scene of the build)");
    cli.add_option("--seconds", o.seconds, "Headless: stop after this many seconds of game time")->check(CLI::PositiveNumber);
    cli.add_option("--trace", o.trace, "Write the trace (JSON lines) to this file");
    cli.add_option("--data-dir", o.dataDir, "Data folder (default: $XDG_DATA_HOME/pocket-clinic)");
    cli.add_flag("--speed", o.speed, "Headless: run as fast as possible (the default)");
    cli.add_flag("--realtime", o.realtime, "Headless: pace frames at real time");
    cli.add_option("--window", o.window, "Window size, WxH")->capture_default_str();
    cli.add_option("--screenshot", o.screenshot, "Render the frame at --at seconds of game time to this PNG and exit");
    cli.add_option("--at", o.at, "Game time of the screenshot, in seconds")->check(CLI::NonNegativeNumber);
    cli.add_flag("--frame-time", o.frameTime, "Show the frame time on screen");
    cli.add_flag("--autoplay", o.autoplay, "Play a whole treatment by itself through pointer events");
    cli.add_option("--patient", o.patient, "Autoplay: the patient, 0 to 6 (default: the stored one)")->check(CLI::Range(0, 6));
    cli.add_option("--route", o.route, "Autoplay: the route of the treatment")
        ->check(CLI::IsMember({"microscope", "blood-group"}));
    cli.add_option("--pause", o.pause, "Autoplay: seconds the player looks before each action")
        ->check(CLI::NonNegativeNumber)->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    int width = 1280, height = 720;
    if (!ParseWindowSize(o.window, width, height)) {
        std::fprintf(stderr, "pocket-clinic: bad --window '%s' (expected WxH, e.g. 1280x720)\n", o.window.c_str());
        return 2;
    }

    const std::filesystem::path dataDir = o.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(o.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "pocket-clinic: cannot create data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());
        return 2;
    }

    // Declared before the engine so they outlive it: the engine's teardown may still log to them.
    std::unique_ptr<analytics::JsonLinesAnalytics> analyticsService;
    std::unique_ptr<analytics::JsonLinesCrashLog> crashLog;
    std::unique_ptr<store::SqliteStore> store;
    auto engine = std::make_unique<engine::Engine>();
    if (!o.trace.empty() && !engine->trace().OpenFile(o.trace)) {
        std::fprintf(stderr, "pocket-clinic: cannot write trace file %s\n", o.trace.c_str());
        return 2;
    }
    store = store::SqliteStore::Open(dataDir);
    engine->services().Set<store::KeyValueStore>(store.get());
    analyticsService = std::make_unique<analytics::JsonLinesAnalytics>(engine->trace(), dataDir);
    crashLog = std::make_unique<analytics::JsonLinesCrashLog>(dataDir);
    engine->services().Set<analytics::Analytics>(analyticsService.get());
    engine->services().Set<analytics::CrashLog>(crashLog.get());
    web::SpawnLinkOpener linkOpener;
    if (!o.headless) engine->application().SetLinkOpener(&linkOpener);

    scenes::RegisterScenes(*engine);
    std::string scene = o.scene.empty() ? scenes::FirstScene() : o.scene;
    if (o.autoplay) {
        // The treatment starts for the chosen patient and route, as the patient screens leave them.
        if (o.patient >= 0) store->SetInt("CharacterSelected", o.patient);
        if (!o.route.empty()) store->SetInt("GamePlay", o.route == "microscope" ? 0 : 1);
        store->Save();
        if (o.scene.empty()) scene = "6-MainGame";
    }
    if (!engine->HasScene(scene)) {
        std::string known;
        for (const auto& name : engine->SceneNames()) known += (known.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "pocket-clinic: unknown scene '%s' (known: %s)\n", scene.c_str(),
                     known.empty() ? "none" : known.c_str());
        return 2;
    }
    engine->LoadSceneNow(scene);

    std::unique_ptr<autoplay::AutoplayPlayer> player;
    if (o.autoplay) {
        autoplay::AutoplaySettings settings;
        settings.pauseBetweenActions = o.pause;
        player = std::make_unique<autoplay::AutoplayPlayer>(*engine, settings);
    }

    if (!o.screenshot.empty()) {
#ifdef PC_FRONTEND
        // With --autoplay the treatment plays itself up to the moment of the picture.
        while (engine->time().gameTime + 1e-9 < o.at && !engine->application().quitRequested()) {
            if (player && player->state() == autoplay::AutoplayPlayer::State::Playing) player->Tick();
            engine->StepFixed();
        }
        if (!frontend::SaveScreenshot(*engine, o.screenshot, width, height)) {
            std::fprintf(stderr, "pocket-clinic: could not write screenshot %s\n", o.screenshot.c_str());
            return 1;
        }
        std::printf("screenshot at %.2f s written to %s\n", engine->time().gameTime, o.screenshot.c_str());
        return 0;
#else
        std::fprintf(stderr, "pocket-clinic: this build has no front end for --screenshot\n");
        return 2;
#endif
    }

    if (o.headless && player) {
        while (player->state() == autoplay::AutoplayPlayer::State::Playing && !engine->application().quitRequested()) {
            player->Tick();
            engine->StepFixed();
        }
        if (player->state() == autoplay::AutoplayPlayer::State::Stuck) {
            std::fprintf(stderr, "pocket-clinic: autoplay %s\n", player->message().c_str());
            return 1;
        }
        std::printf("autoplay: treatment done in %.1f s of game time (%zu actions)\n", engine->time().gameTime,
                    player->steps().size());
        return 0;
    }

    if (o.headless) {
        RunFixed(*engine, o.seconds, o.realtime);
        spdlog::info("headless run ended at {:.2f} s of game time, scene '{}'", engine->time().gameTime,
                     engine->activeSceneName());
        return 0;
    }

#ifdef PC_FRONTEND
    frontend::WindowOptions window;
    window.width = width;
    window.height = height;
    window.showFrameTime = o.frameTime;
    return frontend::RunWindow(*engine, window, [&] {
        if (player) player->Tick();
    });
#else
    std::fprintf(stderr, "pocket-clinic: this build has no window; use --headless\n");
    return 2;
#endif
}
