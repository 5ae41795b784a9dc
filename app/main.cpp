// pocket-clinic: wires the data folder, the services, the scenes and the front end, then runs
// the first scene in a window, or headless on the fixed clock.
//
// The whole command line is checked before anything is written: a rejected command line leaves
// the data folder, the store and any trace file as they were.
#include <spdlog/cfg/env.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

#include "CommandLine.h"
#include "DataFolderLock.h"
#include "FrontendLoader.h"
#include "ReplayStart.h"
#include "TraceTarget.h"
#include "autoplay/AutoplayPlayer.h"
#include "autoplay/Monkey.h"
#include "platform/analytics/SqliteEventQueue.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/InputRecorder.h"
#include "platform/engine/InputReplayer.h"
#include "platform/engine/Log.h"
#include "platform/engine/ShippedFiles.h"
#include "platform/engine/WebLink.h"
#include "platform/net/HttpClient.h"
#include "platform/net/SpawnLinkOpener.h"
#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"
#include "screens/CharaceterSelectionManager.h"
#include "services/BuildSettings.h"
#include "services/CopySaver.h"
#include "services/KeptData.h"
#include "services/Language.h"
#include "wiring/Wiring.h"

namespace {

namespace fs = std::filesystem;
using app::Options;
using autoplay::AutoplayPlayer;

constexpr int kBadCommandLine = 2;
constexpr int kFailed = 1;

// The build made the front-end module, which a window or a picture opens (FrontendLoader.h).
#ifdef PC_HAVE_FRONTEND
constexpr bool kHaveFrontend = true;
#else
constexpr bool kHaveFrontend = false;
#endif

int Refuse(const std::string& message) {
    std::fprintf(stderr, "pocket-clinic: %s\n", message.c_str());
    return kBadCommandLine;
}

fs::path DefaultDataDir(const Options& o) {
    // The monkey never plays on a player's data: without --data-dir it has a folder of its own.
    if (o.monkey)
        return fs::temp_directory_path() / ("pocket-clinic-monkey-" + std::to_string(o.seed));
    // Nor does an autoplay, which answers the consent form: it plays on a throw-away folder.
    if (o.autoplay)
        return fs::temp_directory_path() / ("pocket-clinic-autoplay-" + std::to_string(::getpid()));
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return fs::path(xdg) / "pocket-clinic";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / "pocket-clinic";
    }
    return fs::temp_directory_path() / "pocket-clinic";
}

// A folder removed, with what it holds, before and after the run that plays on it.
class ThrowAwayFolder {
  public:
    explicit ThrowAwayFolder(fs::path path) : path_(std::move(path)) { Remove(); }
    ~ThrowAwayFolder() { Remove(); }
    ThrowAwayFolder(const ThrowAwayFolder&) = delete;
    ThrowAwayFolder& operator=(const ThrowAwayFolder&) = delete;

  private:
    void Remove() const {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    fs::path path_;
};

// The patient selection screen, whose carousel --patient opens at a card.
constexpr const char* kCarouselScene = "4-CharacterSelection";

std::unique_ptr<engine::Engine> NewEngine() {
    auto engine = std::make_unique<engine::Engine>();
    scenes::RegisterScenes(*engine);
    return engine;
}

// What --monkey cannot go with; empty if none.
std::string MonkeyProblem(const Options& o) {
    if (!o.monkey) return o.seedGiven ? "--seed needs --monkey" : "";
    if (!o.headless) return "--monkey needs --headless";
    if (o.autoplay || !o.scene.empty() || !o.screenshot.empty() || !o.trace.empty() ||
        !o.record.empty() || !o.replay.empty() || o.calendar) {
        return "--monkey plays the whole app from the first screen by itself and records each "
               "launch: it takes no --autoplay, --scene, --screenshot, --trace, --record, "
               "--replay or --calendar";
    }
    return {};
}

// What the command line asks for that this build or these scenes cannot do; empty if none.
std::string CommandLineProblem(const Options& o, const engine::Engine& engine,
                               const std::string& scene, const fs::path& dataDir) {
    if (std::string problem = MonkeyProblem(o); !problem.empty()) return problem;
    if (!o.screenshot.empty() && !kHaveFrontend) {
        return "this build has no front end for --screenshot";
    }
    if (o.screenshot.empty() && !o.headless && !kHaveFrontend) {
        return "this build has no window; use --headless";
    }
    if ((o.atGiven || o.atRealGiven) && o.screenshot.empty()) {
        return std::string(o.atGiven ? "--at" : "--at-real") +
               " is the moment of a --screenshot and needs one; --seconds bounds other runs";
    }
    if (o.secondsGiven && !o.screenshot.empty()) {
        return "--seconds bounds a run; a --screenshot ends at its --at (or --at-real) instead";
    }
    if (o.taps && !o.autoplay) return "--taps needs --autoplay";
    if (o.consentGiven && !o.autoplay) {
        return "--consent needs --autoplay: it is how the autoplay answers a consent form";
    }
    if (o.pauseGiven && !o.autoplay) {
        return "--pause needs --autoplay: it is how long the autoplay looks before each action";
    }
    if (o.keepReplay && !o.monkey) return "--keep-replay needs --monkey";
    if (o.roundsGiven && !o.WholeAppAutoplay()) {
        return "--rounds needs --autoplay of the whole app (not --scene 6-MainGame)";
    }
    if (o.patient >= 0 && !o.autoplay && o.replay.empty() && scene != kCarouselScene) {
        return std::string("--patient needs --autoplay, or --scene ") + kCarouselScene +
               " (the carousel opens at that patient's card)";
    }
    if (!o.route.empty() && o.WholeAppAutoplay()) {
        return "--route needs --autoplay --scene 6-MainGame; the whole app alternates its routes "
               "itself";
    }
    if (!engine.HasScene(scene)) {
        std::string known;
        for (const auto& name : engine.SceneNames()) known += (known.empty() ? "" : ", ") + name;
        return "unknown scene '" + scene + "' (known: " + (known.empty() ? "none" : known) + ")";
    }
    if (!o.trace.empty()) {
        if (std::string problem = app::TraceTargetProblem(o.trace, dataDir); !problem.empty())
            return problem;
    }
    if (!o.screenshot.empty()) {
        if (std::string problem = app::ScreenshotTargetProblem(o.screenshot, dataDir);
            !problem.empty())
            return problem;
    }
    if (o.calendar && !o.record.empty()) {
        return "--calendar cannot go with --record: a recording keeps the calendar clock's own "
               "readings";
    }
    if (!o.record.empty()) return app::RecordTargetProblem(o.record, dataDir);
    return {};
}

// The remote configuration's source: --remote-config over the settings' remoteConfigUrl.
std::string RemoteConfigSource(const Options& o, const BuildSettings& settings) {
    return o.remoteConfigGiven ? o.remoteConfig : settings.remoteConfigUrl;
}

// A source that is a URL the web client would refuse; empty if none. A file path is checked when
// it is read, as it may appear later.
std::string RemoteConfigProblem(const Options& o, const BuildSettings& settings,
                                const fs::path& settingsFile) {
    const std::string source = RemoteConfigSource(o, settings);
    std::string why;
    if (!engine::NamesUrl(source) || net::AllowedUrl(source, &why)) return {};
    const std::string whence = o.remoteConfigGiven ? std::string("--remote-config")
                                                   : "settings file '" + settingsFile.string() +
                                                         "': key 'remoteConfigUrl'";
    return whence + ": '" + source + "' is refused: " + why;
}

// Steps the engine on the fixed clock while `more()` holds and the game has not quit, with the
// autoplay player (if any) acting before each step; `realtime` holds each frame back to its
// moment on the wall clock. The bounds of the command line count the engine's run time: game
// time, and real time while a full-screen ad holds the game, so a run ends within its bound even
// under an ad that nobody closes; the run says so in one line.
void RunFixed(engine::Engine& engine, bool realtime, AutoplayPlayer* player,
              const std::function<bool()>& more) {
    const auto start = std::chrono::steady_clock::now();
    while (more() && !engine.application().quitRequested()) {
        if (player && player->state() == AutoplayPlayer::State::Playing) player->Tick();
        engine.StepFixed();
        if (realtime) {
            const std::chrono::duration<double> due(engine.time().realTime);
            std::this_thread::sleep_until(start + due);
        }
    }
    wiring::SayHowLongAdsHeld(engine);
}

// Plays the recorded frames; the run fails when it goes another way than the recorded one.
int Replay(const Options& o, engine::Engine& engine, engine::InputReplayer& replayer) {
    const std::string problem = replayer.PlayToEnd();
    wiring::SayHowLongAdsHeld(engine);  // as the recorded run did, so the traces match
    if (!problem.empty()) {
        std::fprintf(stderr, "pocket-clinic: the replay of %s went another way at %s\n",
                     o.replay.c_str(), problem.c_str());
        return kFailed;
    }
    std::printf("replay: played the %llu frames of %s as recorded\n",
                static_cast<unsigned long long>(replayer.framesPlayed()), o.replay.c_str());
    return 0;
}

// Whether the run has reached the --seconds it was given (never without one).
bool BoundReached(const Options& o, const engine::Engine& engine) {
    return o.secondsGiven && engine.time().runTime() + 1e-9 >= o.seconds;
}

// The autoplay run's closing line, the same headless and in the window.
int AutoplayEnd(const Options& o, engine::Engine& engine, AutoplayPlayer& player) {
    // A run stopped at its bound ends there, before the player has seen the quit.
    if (player.state() == AutoplayPlayer::State::Playing && BoundReached(o, engine)) {
        std::printf(
            "autoplay: stopped at its bound of --seconds %g at %.1f s of game time, %d "
            "treatment%s done (%zu actions)\n",
            o.seconds, engine.time().gameTime, player.roundsPlayed(),
            player.roundsPlayed() == 1 ? "" : "s", player.steps().size());
        return 0;
    }
    // The quit stops the loop before the player has looked again: let it see the quit.
    if (player.state() == AutoplayPlayer::State::Playing) player.Tick();
    if (player.state() != AutoplayPlayer::State::Finished) {
        std::fprintf(
            stderr, "pocket-clinic: autoplay %s\n",
            player.message().empty() ? "ended before it was done" : player.message().c_str());
        return kFailed;
    }
    if (o.WholeAppAutoplay()) {
        const int rounds = player.roundsPlayed();
        std::printf(
            "autoplay: played %d treatment%s, then quit from the menu at %.1f s of game time "
            "(%zu actions)\n",
            rounds, rounds == 1 ? "" : "s", engine.time().gameTime, player.steps().size());
    } else {
        std::printf("autoplay: treatment done in %.1f s of game time (%zu actions)\n",
                    engine.time().gameTime, player.steps().size());
    }
    return 0;
}

// Whether the run opens a window or draws a picture, and so needs the front end.
bool NeedsFrontend(const Options& o) { return !o.screenshot.empty() || !o.headless; }

// `frontEnd` is the loaded front end for a run that NeedsFrontend, null otherwise.
int Run(const Options& o, engine::Engine& engine, AutoplayPlayer* player,
        engine::InputReplayer* replayer, const frontend::ModuleApi* frontEnd) {
    if (replayer) return Replay(o, engine, *replayer);
    const bool realtime = o.realtime;
    if (!o.screenshot.empty() && frontEnd) {
        // With --autoplay the treatment plays itself up to the moment of the picture.
        RunFixed(engine, realtime, player, [&] {
            return o.atRealGiven ? engine.time().realTime + 1e-9 < o.atReal
                                 : engine.time().runTime() + 1e-9 < o.at;
        });
        if (!frontEnd->saveScreenshot(engine, o.screenshot, o.width, o.height)) {
            std::fprintf(stderr, "pocket-clinic: could not write screenshot %s\n",
                         o.screenshot.c_str());
            return kFailed;
        }
        std::printf("screenshot at %.2f s of game time (%.2f s real) written to %s\n",
                    engine.time().gameTime, engine.time().realTime, o.screenshot.c_str());
        return 0;
    }

    if (o.headless && player) {
        RunFixed(engine, realtime, player, [&] {
            return player->state() == AutoplayPlayer::State::Playing && !BoundReached(o, engine);
        });
        return AutoplayEnd(o, engine, *player);
    }

    if (o.headless) {
        RunFixed(engine, realtime, player,
                 [&] { return engine.time().runTime() + 1e-9 < o.seconds; });
        spdlog::info("headless run ended at {:.2f} s of game time, scene '{}'",
                     engine.time().gameTime, engine.activeSceneName());
        return 0;
    }

    if (!frontEnd) return kFailed;  // refused before the run
    frontend::WindowOptions window;
    window.width = o.width;
    window.height = o.height;
    window.showFrameTime = o.frameTime;
    // As headless, the run ends when the autoplay is done, or at its --seconds.
    const int code = frontEnd->runWindow(engine, window, [&] {
        if (player && player->state() == AutoplayPlayer::State::Playing) player->Tick();
        if (player && player->state() != AutoplayPlayer::State::Playing)
            engine.application().Quit();
        if (BoundReached(o, engine)) engine.application().Quit();
    });
    wiring::SayHowLongAdsHeld(engine);  // as its replay will
    if (BoundReached(o, engine)) {
        spdlog::info("window run ended at its bound, {:.2f} s of game time",
                     engine.time().gameTime);
    }
    return code == 0 && player ? AutoplayEnd(o, engine, *player) : code;
}

// A run whose trace or output was not fully written has failed, whatever it printed before.
int CheckWrites(int code, engine::Trace& trace) {
    if (!trace.CloseFile()) {
        std::fprintf(stderr, "pocket-clinic: the trace is incomplete: %s\n",
                     trace.writeError().c_str());
        if (code == 0) code = kFailed;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "pocket-clinic: cannot write to standard output: %s\n",
                     std::strerror(errno));
        if (code == 0) code = kFailed;
    }
    return code;
}

// One start of the program on a data folder: the store, the services and the engine with its
// first scene loaded (wiring::Services), with the desktop's parts.
class Launch {
  public:
    // With a trace file, the trace is opened first, so that it holds every line of the start;
    // when it cannot be, nothing else is made and traceProblem() says why.
    // `saver` is where the parent's corner saves a copy (null: nowhere). With `ownFolder`, the
    // data folder is in use by another copy of the game: the store only reads it, and the rest
    // writes to `ownFolder` (a private copy of the data folder).
    Launch(const Options& o, const BuildSettings& settings, const fs::path& dataDir,
           engine::LinkOpener* linkOpener, CopySaver* saver, const fs::path& ownFolder = {})
        : services_(Parts(o, settings, dataDir, linkOpener, saver, ownFolder), settings) {}

    engine::Engine& engine() { return services_.engine(); }
    store::SqliteStore& store() { return *store_; }
    const store::SqliteStore& store() const { return *store_; }
    const std::string& traceProblem() const { return services_.traceProblem(); }

  private:
    wiring::PlatformParts Parts(const Options& o, const BuildSettings& settings,
                                const fs::path& dataDir, engine::LinkOpener* linkOpener,
                                CopySaver* saver, const fs::path& ownFolder) {
        const fs::path writes = ownFolder.empty() ? dataDir : ownFolder;
        wiring::PlatformParts parts;
        parts.traceFile = o.trace;
        parts.traceHashes = o.traceHashes;
        parts.showFps = o.showFps;
        parts.calendar = o.calendar;
        parts.gateSeed = o.gateSeed;
        // On the fixed clock every frame waits for the workers' answers to what it asked, so
        // the same command gives the same trace on any machine and under any load; --realtime,
        // the window and a replay (which places each answer at its recorded frame) do not.
        parts.lockstep = (o.headless || !o.screenshot.empty()) && !o.realtime && o.replay.empty();
        parts.openStore = [this, dataDir, ownFolder]() -> std::unique_ptr<store::KeyValueStore> {
            auto opened = ownFolder.empty()
                              ? store::SqliteStore::Open(dataDir)
                              : store::SqliteStore::OpenReadOnly(
                                    dataDir, "another copy of the game is using the data folder");
            store_ = opened.get();
            return opened;
        };
        parts.analyticsDir = writes;
        parts.crashLogDir = writes;
        parts.dataDir = writes;
        parts.linkOpener = linkOpener;
        parts.saver = saver;
        parts.remoteConfigSource = RemoteConfigSource(o, settings);
        parts.languages = services::SystemLanguages();
        parts.openCollectorQueue = [writes](std::string& error) {
            return std::unique_ptr<analytics::EventQueue>(
                analytics::SqliteEventQueue::Open(writes, kCollectorQueue, error));
        };
        parts.collectorQueueCapacity = kCollectorQueue;
        parts.collectorPlatform = settings.platform == BuildPlatform::Ios      ? "ios"
                                  : settings.platform == BuildPlatform::Editor ? "editor"
                                                                               : "android";
        return parts;
    }

    static constexpr std::size_t kCollectorQueue = 10000;

    store::SqliteStore* store_ = nullptr;  // the services' store, as the desktop opened it
    wiring::Services services_;
};

// A launch of the monkey: the app from its first scene, recorded from its start for a replay.
class RecordedLaunch final : public autoplay::LaunchedApp {
  public:
    RecordedLaunch(const Options& o, const BuildSettings& settings, const fs::path& settingsFile,
                   const fs::path& dataDir)
        : files_(engine::DescribeFolder(dataDir)), launch_(o, settings, dataDir, nullptr, nullptr) {
        recorder_ = std::make_unique<engine::InputRecorder>(
            launch_.engine(),
            app::StartHeader(o, scenes::FirstScene(), settingsFile, std::move(files_)));
        launch_.engine().LoadSceneNow(scenes::FirstScene());
    }
    engine::Engine& engine() override { return launch_.engine(); }
    bool SaveReplay(const fs::path& file, std::string& error) override {
        return recorder_->Save(file, error);
    }
    const store::SqliteStore* store() const override { return &launch_.store(); }

  private:
    std::vector<engine::ReplayDataFile> files_;  // the data folder before the launch opened it
    Launch launch_;
    std::unique_ptr<engine::InputRecorder> recorder_;  // goes before the launch it listens to
};

// The monkey over the whole app, each launch on a fresh engine over the same data folder; the
// headless program has no link opener, so no link the monkey taps leaves the run, and the parent's
// corner no place to save a copy.
int RunMonkey(const Options& o, const BuildSettings& settings, const fs::path& settingsFile,
              const fs::path& dataDir, const char* program) {
    autoplay::MonkeySettings monkey;
    monkey.seed = o.seed;
    monkey.seconds = o.seconds;
    monkey.dataDir = dataDir;
    monkey.workDir = dataDir.parent_path() / (dataDir.filename().string() + "-monkey");
    monkey.program = program;
    monkey.keepLastLaunch = o.keepReplay;
    // A launch kept for a deep replay check has the digest after every frame.
    if (o.keepReplay) monkey.digestEvery = 1;
    const int code = autoplay::RunMonkeyWatched(
        monkey,
        [&] { return std::make_unique<RecordedLaunch>(o, settings, settingsFile, dataDir); },
        stdout);
    return code == 0 ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    engine::SendLogToStderr();
    // SPDLOG_LEVEL=debug shows the debug lines too, such as each save of the store.
    spdlog::cfg::load_env_levels();
    Options o;
    if (auto code = app::ParseCommandLine(argc, argv, o)) return *code;
    // A replay starts as the recorded run did: its scene, flags and settings come from the file.
    std::optional<engine::ReplayLog> replay;
    bool presetTreatment = o.autoplay && !o.WholeAppAutoplay();
    if (!o.replay.empty()) {
        std::string problem;
        replay = app::ReadReplayFile(o.replay, problem);
        if (!replay) return Refuse(problem);
        problem = app::TakeRecordedStart(replay->header, o, presetTreatment);
        if (!problem.empty()) return Refuse(o.replay + ": " + problem);
        problem = app::EditedReplayProblem(*replay);
        if (!problem.empty()) return Refuse(o.replay + ": " + problem);
    }
    const fs::path dataDir = o.dataDir.empty() ? DefaultDataDir(o) : fs::path(o.dataDir);
    const fs::path settingsFile =
        o.settings.empty() ? engine::ShippedFolder() / "settings.json" : fs::path(o.settings);
    std::string settingsProblem;
    std::optional<BuildSettings> settings = LoadBuildSettings(settingsFile, settingsProblem);
    if (!settings) return Refuse(settingsProblem);
    if (o.familyMode) settings->familyMode = true;

    std::string scene = o.scene.empty() ? scenes::FirstScene() : o.scene;
    if (std::string problem = CommandLineProblem(o, *NewEngine(), scene, dataDir);
        !problem.empty()) {
        return Refuse(problem);
    }
    if (std::string problem = RemoteConfigProblem(o, *settings, settingsFile); !problem.empty()) {
        return Refuse(problem);
    }
    if (std::string why;
        !settings->collectorUrl.empty() && (!engine::NamesUrl(settings->collectorUrl) ||
                                            !net::AllowedUrl(settings->collectorUrl, &why))) {
        return Refuse("settings file '" + settingsFile.string() + "': key 'collectorUrl': '" +
                      settings->collectorUrl + "' is refused: " +
                      (why.empty() ? "not a URL with a scheme and a host" : why));
    }
    // The front end is opened only for a window or a picture, and before anything is written: a
    // program installed without it stops here, saying where it looked.
    const frontend::ModuleApi* frontEnd = nullptr;
    if (kHaveFrontend && NeedsFrontend(o)) {
        std::string problem;
        frontEnd = app::LoadFrontend(problem);
        if (!frontEnd) {
            std::fprintf(stderr, "pocket-clinic: %s\n", problem.c_str());
            return kFailed;
        }
    }

    // The data folder as the run finds it, before anything opens it; a replay from another start
    // is refused before the folder is made.
    std::vector<engine::ReplayDataFile> dataFiles;
    if (replay || !o.record.empty()) dataFiles = engine::DescribeFolder(dataDir);
    if (replay) {
        const std::string difference =
            app::StartDifference(replay->header, settingsFile, dataDir, dataFiles);
        if (!difference.empty()) return Refuse("cannot replay " + o.replay + ": " + difference);
    }
    // Every save in a folder the store cannot use would be lost.
    if (std::string problem = store::SqliteStore::PathProblem(dataDir); !problem.empty()) {
        return Refuse(problem);
    }
    std::error_code ec;
    if (o.monkey && o.dataDir.empty()) fs::remove_all(dataDir, ec);  // a fresh folder of its own
    // An autoplay's folder of its own starts empty and goes when the run ends.
    const ThrowAwayFolder autoplayFolder(o.autoplay && o.dataDir.empty() ? dataDir : fs::path());
    fs::create_directories(dataDir, ec);
    if (ec) return Refuse("cannot create data folder " + dataDir.string() + ": " + ec.message());
    // One copy of the game writes a data folder; a second one plays from what is saved there and
    // writes nothing to it.
    app::DataFolderLock lock(dataDir);
    std::unique_ptr<app::PrivateCopy> ownFolder;
    if (lock.state() == app::DataFolderLock::State::NoLock) {
        spdlog::warn("data folder {}: {}; another copy of the game on it would not be noticed",
                     dataDir.string(), lock.problem());
    } else if (lock.state() == app::DataFolderLock::State::InUse) {
        if (o.monkey) {
            return Refuse("another copy of the game is using the data folder " + dataDir.string());
        }
        spdlog::warn(
            "another copy of the game is using the data folder {}: this one plays from what is "
            "saved there and writes nothing to it",
            dataDir.string());
        ownFolder = std::make_unique<app::PrivateCopy>(dataDir);
        if (ownFolder->path().empty()) return kFailed;
    }
    // The copy of the game that writes the folder also removes what is kept past its time.
    if (!ownFolder) KeptData::RemoveExpired({dataDir}, settings->dataRetentionDays);
    if (o.monkey) return RunMonkey(o, *settings, settingsFile, dataDir, argv[0]);

    // The gate's questions repeat from run to run headless and in a picture, which is taken on
    // the fixed clock; in the window they are drawn at random unless a seed is given (a replay
    // gives the recorded one).
    if (!o.gateSeedGiven && !o.headless && o.screenshot.empty())
        o.gateSeed = std::random_device{}();
    net::SpawnLinkOpener linkOpener;
    FolderCopySaver downloads(FolderCopySaver::DownloadsFolder());
    Launch launch(o, *settings, dataDir, o.headless ? nullptr : &linkOpener, &downloads,
                  ownFolder ? ownFolder->path() : fs::path());
    if (!launch.traceProblem().empty()) return Refuse(launch.traceProblem());
    engine::Engine& engine = launch.engine();
    // Headless, a screen of the size asked for: the game plays the same at any size.
    if (o.headless && o.windowGiven) engine.screen().SetSize(o.width, o.height);
    if (presetTreatment) {
        // The treatment starts for the chosen patient and route, as the patient screens leave them.
        if (o.patient >= 0) launch.store().SetInt("CharacterSelected", o.patient);
        if (!o.route.empty()) launch.store().SetInt("GamePlay", o.route == "microscope" ? 0 : 1);
        launch.store().Save();
    }
    // Both listen from the first scene on, so a replay starts where the recording did.
    std::unique_ptr<engine::InputRecorder> recorder;
    if (!o.record.empty()) {
        recorder = std::make_unique<engine::InputRecorder>(
            engine, app::StartHeader(o, scene, settingsFile, std::move(dataFiles)));
    }
    std::unique_ptr<engine::InputReplayer> replayer;
    if (replay) replayer = std::make_unique<engine::InputReplayer>(engine, std::move(*replay));
    engine.LoadSceneNow(scene);
    // Without an autoplay, --patient opens the carousel at that patient's card.
    if (!o.autoplay && o.patient >= 0) {
        if (auto* carousel = engine.FindObjectOfType<CharaceterSelectionManager>())
            carousel->temp = o.patient;
    }

    std::unique_ptr<AutoplayPlayer> player;
    if (o.autoplay) {
        autoplay::AutoplaySettings autoplaySettings;
        autoplaySettings.pauseBetweenActions = o.pause;
        autoplaySettings.consent = o.consent == "accept";
        autoplaySettings.taps = o.taps;
        if (o.WholeAppAutoplay()) {
            autoplaySettings.rounds = o.rounds;
            autoplaySettings.patient = o.patient;
        }
        player = std::make_unique<AutoplayPlayer>(engine, autoplaySettings);
    }
    int code = Run(o, engine, player.get(), replayer.get(), frontEnd);
    if (recorder) {
        std::string problem;
        if (!recorder->Save(o.record, problem)) {
            std::fprintf(stderr, "pocket-clinic: the replay file is not written: %s\n",
                         problem.c_str());
            if (code == 0) code = kFailed;
        }
        recorder.reset();
    }
    replayer.reset();
    return CheckWrites(code, engine.trace());
}
