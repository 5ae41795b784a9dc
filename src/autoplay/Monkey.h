#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/store/SqliteStore.h"

namespace autoplay {

// One start of the app, as the program makes it: a fresh engine with its services and its first
// scene loaded, on the data folder. It stops everything it started when it goes.
class LaunchedApp {
  public:
    virtual ~LaunchedApp() = default;
    virtual engine::Engine& engine() = 0;
    // Writes the replay file of this launch so far, for `--replay FILE` on a copy of the data
    // folder as the launch found it; false, with the reason in `error`, when it cannot.
    virtual bool SaveReplay(const std::filesystem::path& file, std::string& error) {
        (void)file;
        error = "this launch is not recorded";
        return false;
    }
    // The launch's store, whose saves are held to the file when the launch ends; none when the
    // launch keeps no store on disk.
    virtual const store::SqliteStore* store() const { return nullptr; }
};
using Launcher = std::function<std::unique_ptr<LaunchedApp>()>;

// Where a run stands, in memory it shares with the process that watches it (RunMonkeyWatched).
struct MonkeyProgress {
    std::atomic<int> launch{0};
    std::atomic<std::uint64_t> frame{0};
    std::atomic<double> launchTime{0.0};
    std::atomic<bool> finished{false};  // the run printed its report
};

struct MonkeySettings {
    std::uint64_t seed = 1;
    double seconds = 60.0;  // game time, over every launch
    // The data folder every launch runs on, and a folder outside it for the copy of the data
    // folder at the start of the current launch and for the replay file.
    std::filesystem::path dataDir;
    std::filesystem::path workDir;
    // How the program is called, for the replay command.
    std::string program = "pocket-clinic";
    // Told every frame, when set.
    MonkeyProgress* progress = nullptr;
    // Keep the last launch's recording and replay command when every check passed too, so that
    // a deep check can replay it.
    bool keepLastLaunch = false;
    // A recorded launch keeps the digest of the scene state after every this many frames (its
    // replay checks each one, so it stops within that many frames of where it went another way):
    // the digest of a whole scene costs several times the frame itself.
    std::uint32_t digestEvery = 10;
};

struct MonkeyReport {
    bool failed = false;
    std::string check;         // the failed check, described
    int launch = 0;            // 0 for the first start, counting up at each relaunch
    std::uint64_t frame = 0;   // of the launch
    double launchTime = 0.0;   // game time of the launch
    double gameSeconds = 0.0;  // over every launch, with real time while an ad held the game
    double heldSeconds = 0.0;  // real time while a full-screen ad held the game, in all
    int relaunches = 0;
    std::uint64_t gestures = 0;
    int waits = 0;                 // full-screen waits watched
    int linksAsked = 0;            // links the game asked to open (the monkey's runs open none)
    std::set<std::string> scenes;  // every scene that loaded
    // Written on a failed check: the launch's recording (or, when there is none, as after a
    // crash, a note of the seed and the frame, for a run of the seed again).
    std::filesystem::path replay;
    std::filesystem::path dataCopy;  // the data folder as it was at the failed launch's start
    std::string replayCommand;
};

// Lets a random player loose on the whole app for `seconds` of game time, one seed one run:
// every launch starts from the logo; when the game quits (the quit pop-up's yes), the app is
// started again on the same data folder. Every frame is checked (MonkeyChecks), and at the end of
// each launch what its store says it saved is held to a fresh read of the file (SavesNotOnDisk);
// the first failed check ends the run, with a replay file beside the copy of the data folder it
// starts from.
MonkeyReport RunMonkey(const MonkeySettings& settings, const Launcher& launch);

// RunMonkey in a child process, watched: its report goes to `out` and its exit code (0 passed,
// 1 failed) is returned. When the child dies without its report (a crash: the crash log's report
// in the data folder tells what of), the watcher writes the replay file, prints the seed, the
// frame, the crash and the replay command, and returns 1.
int RunMonkeyWatched(const MonkeySettings& settings, const Launcher& launch, std::FILE* out);

// The first key a store said it saved (SqliteStore::SavedThisRun) that a fresh read of the file
// in `dataDir` does not hold with that value, described; empty when every save is there.
std::string SavesNotOnDisk(const store::SqliteStore::Saves& saved,
                           const std::filesystem::path& dataDir);

// The report as lines for a person: the summary, or the failure with its replay command.
std::string Describe(const MonkeySettings& settings, const MonkeyReport& report);

}  // namespace autoplay
