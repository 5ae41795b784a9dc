/*
 * Plays the app with random input for a set number of seconds, launching it again when it quits
 * with time left, and stops at the first failed check. A launch begins with a copy of the data
 * folder, runs frame by frame while trace events feed the counters and checks, and ends with its
 * saves compared with the disk. The watched form does this in a forked child that notes its
 * position in shared memory, so the parent can still report a crash. A failure leaves a replay
 * file, a command and a text report.
 */
#include "autoplay/Monkey.h"

#include <spdlog/fmt/fmt.h>
#include <spdlog/spdlog.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <new>
#include <nlohmann/json.hpp>
#include <random>

#include "autoplay/MonkeyChecks.h"
#include "autoplay/MonkeyInput.h"
#include "platform/engine/FileRead.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/InputRecorder.h"

namespace autoplay {

namespace fs = std::filesystem;

namespace {

// The data folder as it is now, in place of the last copy; false (logged) if it cannot be made.
bool CopyDataFolder(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // Clearing first keeps files that have since gone from the data folder out of the copy, and
    // fs::copy without an overwrite option would fail on files already there. A missing target is
    // no error for remove_all; after a real error the later steps are skipped and ec keeps the
    // cause.
    fs::remove_all(to, ec);
    if (!ec) fs::create_directories(to, ec);
    if (!ec) fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec)
        spdlog::error("monkey: cannot copy the data folder to {}: {}", to.string(), ec.message());
    return !ec;
}

std::string ReplayCommand(const MonkeySettings& s) {
    return fmt::format("{} --headless --monkey --seed {} --seconds {:g}", s.program, s.seed,
                       s.seconds);
}

// What a failed run leaves for the person who looks into it: the seed and settings that play it
// again, where and what failed, and the copy of the data folder at that launch's start.
bool WriteReplay(const MonkeySettings& s, const MonkeyReport& r) {
    const nlohmann::json replay = {
        {"monkey", {{"seed", s.seed}, {"seconds", s.seconds}}},
        {"launch", r.launch},
        {"frame", r.frame},
        {"launchTime", r.launchTime},
        {"check", r.check},
        {"dataCopy", r.dataCopy.string()},
    };
    const engine::Problem problem = engine::WriteWhole(r.replay, replay.dump(2) + '\n');
    if (problem) {
        spdlog::error("monkey: cannot write the replay file {}: {}", r.replay.string(),
                      problem.why());
    }
    return !problem;
}

// The launch's recording, played on a copy of the copy (a replay changes the folder it plays on);
// the note of the seed when the launch has no recording.
void SaveFailedLaunch(const MonkeySettings& s, LaunchedApp& app, MonkeyReport& r) {
    r.replay = s.workDir / "replay.jsonl";
    std::string error;
    if (app.SaveReplay(r.replay, error)) {
        // The command plays on launch-data-replayed, made anew from launch-data each time, so it
        // can be repeated from the same start.
        const fs::path run = r.dataCopy.string() + "-replayed";
        r.replayCommand =
            fmt::format("rm -rf '{0}' && cp -a '{1}' '{0}' && {2} --replay '{3}' --data-dir '{0}'",
                        run.string(), r.dataCopy.string(), s.program, r.replay.string());
        return;
    }
    spdlog::warn("monkey: no recording of the failed launch: {}", error);
    r.replay = s.workDir / "replay.json";
    r.replayCommand = ReplayCommand(s);
    WriteReplay(s, r);
}

}  // namespace

namespace {

std::string DescribeSaved(const std::optional<store::SqliteStore::Value>& value) {
    return value ? store::SqliteStore::Describe(*value) : "no value";
}

bool SameValue(const std::optional<store::SqliteStore::Value>& a,
               const std::optional<store::SqliteStore::Value>& b) {
    // NaN never equals itself, so a NaN saved and read back intact would look lost without this
    // case. Other pairs use the variant's own equality, where values of different types differ
    // even if their numbers agree.
    if (a && b && std::holds_alternative<float>(*a) && std::holds_alternative<float>(*b) &&
        std::isnan(std::get<float>(*a)) && std::isnan(std::get<float>(*b))) {
        return true;
    }
    return a == b;
}

}  // namespace

// Returns an empty string when the disk agrees with the saves, else a description of the first
// mismatch. With nothing saved the file is not read, so such a launch needs no store file.
std::string SavesNotOnDisk(const store::SqliteStore::Saves& saved,
                           const std::filesystem::path& dataDir) {
    if (saved.empty()) return {};
    const auto read = store::SqliteStore::ReadFile(dataDir);
    if (const auto* why = std::get_if<std::string>(&read)) {
        return fmt::format(
            "the store said it saved {} key(s), but a fresh read of its file fails: {}",
            saved.size(), *why);
    }
    const auto& onDisk = std::get<store::SqliteStore::Values>(read);
    for (const auto& [key, value] : saved) {
        const auto it = onDisk.find(key);
        const std::optional<store::SqliteStore::Value> found =
            it == onDisk.end() ? std::nullopt : std::optional(it->second);
        if (!SameValue(found, value)) {
            return fmt::format(
                "a lost save: the store said it saved {} as {}, but a fresh read of its file finds "
                "{}",
                key, DescribeSaved(value), DescribeSaved(found));
        }
    }
    return {};
}

MonkeyReport RunMonkey(const MonkeySettings& settings, const Launcher& launch) {
    MonkeyReport report;
    report.dataCopy = settings.workDir / "launch-data";
    std::error_code ec;
    fs::create_directories(settings.workDir, ec);
    std::mt19937_64 random(settings.seed);
    for (;;) {
        // The copy has to come before launch(), while the folder is still as this launch will find
        // it. If it fails, that is logged and the run goes on.
        CopyDataFolder(settings.dataDir, report.dataCopy);
        std::unique_ptr<LaunchedApp> app = launch();
        engine::Engine& engine = app->engine();
        if (engine::InputRecorder* recorder = engine.inputRecorder())
            recorder->SetDigestEvery(settings.digestEvery);
        engine.trace().KeepInMemory(true);
        engine.trace().Clear();
        MonkeyInput input(engine, random);
        MonkeyChecks checks(engine);
        // gameSeconds grows only between launches, so this is fixed while one runs: with 600
        // seconds asked for and a first launch that quit at 250, the second may run for 350.
        const auto leftOver = [&] { return settings.seconds - report.gameSeconds; };
        bool quit = false;
        // The bound counts real time while a full-screen ad holds game time, so it ends.
        while (engine.time().runTime() + 1e-9 < leftOver()) {
            input.Tick();
            engine.StepFixed();
            // The events are copied out before the clear, so each pass sees only what was traced
            // since the one before.
            const std::vector<nlohmann::json> events = engine.trace().Events();
            engine.trace().Clear();
            for (const auto& e : events) {
                const std::string ev = e.value("ev", "");
                if (ev == "link") ++report.linksAsked;
                if (ev == "scene") report.scenes.insert(e.value("name", ""));
            }
            // Written after the step and before the checks: if the process dies inside a step, the
            // shared numbers still name the last frame that finished.
            if (settings.progress) {
                settings.progress->launch = report.launch;
                settings.progress->frame = engine.time().frame;
                settings.progress->launchTime = engine.time().gameTime;
            }
            if (auto failed = checks.AfterFrame(events)) {
                report.failed = true;
                report.check = *failed;
                report.frame = engine.time().frame;
                report.launchTime = engine.time().gameTime;
                break;
            }
            if (engine.application().quitRequested()) {
                quit = true;
                break;
            }
        }
        // What the launch saved must be on disk for the next one.
        if (const store::SqliteStore* kept = app->store(); kept && !report.failed) {
            if (std::string lost = SavesNotOnDisk(kept->SavedThisRun(), settings.dataDir);
                !lost.empty()) {
                report.failed = true;
                report.check = std::move(lost);
                report.frame = engine.time().frame;
                report.launchTime = engine.time().gameTime;
            }
        }
        report.gameSeconds += engine.time().runTime();
        report.heldSeconds += engine.time().heldTime;
        report.gestures += input.gestures();
        report.waits += checks.waitsSeen();
        if (report.failed) {
            SaveFailedLaunch(settings, *app, report);
            return report;
        }
        // gameSeconds includes this launch by now. A launch that did not quit has used up its
        // time, so it is the last; one that quit at 250 of 600 leaves 350, and the app starts
        // again.
        const bool last = !quit || leftOver() <= 1e-9;
        if (last && settings.keepLastLaunch) SaveFailedLaunch(settings, *app, report);
        // Closed after SaveFailedLaunch(), which takes the recording from the app, and before the
        // next copy, so that anything written on closing is in it.
        app.reset();
        if (last) return report;
        ++report.relaunches;
        ++report.launch;
    }
}

namespace {

// What the crash log's report in the data folder says of the crash; empty when there is none.
std::string CrashReported(const fs::path& dataDir) {
    std::string kept;
    // Only a missing file counts as no report. The parse is told not to throw: broken JSON gives a
    // discarded value, which fails is_object().
    if (engine::ReadCapped(dataDir / "crash-report.json", 256 * 1024, kept).Missing()) return {};
    const nlohmann::json report = nlohmann::json::parse(kept, nullptr, false);
    if (!report.is_object()) return "a crash report that cannot be read";
    std::string text = report.value("fatal", std::string("crash"));
    for (const char* detail : {"signal", "what"}) {
        if (report.contains(detail) && report[detail].is_string()) {
            text += " " + report[detail].get<std::string>();
        }
    }
    return text;
}

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status)) {
        // sigabbrev_np gives the name without its prefix, so SEGV reads as SIGSEGV; for a signal
        // it does not know it returns null, and the number is printed instead.
        const char* name = sigabbrev_np(WTERMSIG(status));
        return std::string("killed by SIG") + (name ? name : std::to_string(WTERMSIG(status)));
    }
    return "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

}  // namespace

int RunMonkeyWatched(const MonkeySettings& settings, const Launcher& launch, std::FILE* out) {
    // fork gives the child its own copy of ordinary memory, so its writes would never reach the
    // parent; a shared mapping stays readable here after the child has died.
    void* shared = mmap(nullptr, sizeof(MonkeyProgress), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        spdlog::error("monkey: no memory to share with the run: {}", std::strerror(errno));
        return 1;
    }
    auto* progress = new (shared) MonkeyProgress{};
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(out);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        spdlog::error("monkey: cannot start the run: {}", std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        MonkeySettings watched = settings;
        watched.progress = progress;
        const MonkeyReport report = RunMonkey(watched, launch);
        std::fputs(Describe(watched, report).c_str(), out);
        std::fflush(out);
        // Set only after the report is flushed, so to the parent it means that the child has
        // printed its own.
        progress->finished = true;
        std::exit(report.failed ? 1 : 0);  // at exit the sanitizers still look for leaks
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool finished = progress->finished;
    MonkeyReport report;
    report.launch = progress->launch;
    report.frame = progress->frame;
    report.launchTime = progress->launchTime;
    progress->~MonkeyProgress();
    munmap(shared, sizeof(MonkeyProgress));
    // The exit status still counts after a finished run: a leak found at exit can turn a passed
    // run's 0 into another code, and the result is then 1.
    if (finished) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;

    // From here on the child ended without finishing, so the parent reports for it. Only the
    // launch, frame and launch time came through shared memory; the other counts in the summary
    // keep their starting values.
    const std::string crash = CrashReported(settings.dataDir);
    report.failed = true;
    report.check = "crash: the run was " + HowItEnded(status) + ", " +
                   (crash.empty() ? std::string("with no crash report")
                                  : "and the crash log reports " + crash);
    // The child made this copy when the crashed launch began. Its recorder went with the process,
    // so the replay file is the note of the seed and settings.
    report.dataCopy = settings.workDir / "launch-data";
    report.replay = settings.workDir / "replay.json";
    report.replayCommand = ReplayCommand(settings);
    WriteReplay(settings, report);
    std::fputs(Describe(settings, report).c_str(), out);
    return 1;
}

// Serves the child after a full run and the parent after a crash. A passed run has a replay
// command only when keepLastLaunch asked for one.
std::string Describe(const MonkeySettings& s, const MonkeyReport& r) {
    std::string text = fmt::format(
        "monkey: seed {}, {:.1f} game seconds, {} relaunches, {} gestures, {} full-screen waits, "
        "{} links asked, {} scenes reached, {}\n",
        s.seed, r.gameSeconds, r.relaunches, r.gestures, r.waits, r.linksAsked, r.scenes.size(),
        r.failed ? "FAILED" : "passed");
    std::string scenes;
    for (const std::string& scene : r.scenes) scenes += (scenes.empty() ? "" : ", ") + scene;
    text += "monkey: scenes reached: " + (scenes.empty() ? std::string("none") : scenes) + "\n";
    if (r.heldSeconds > 0.0) {
        text += fmt::format(
            "monkey: full-screen ads held the game's time for {:.1f} s of real time; its seconds "
            "counted it\n",
            r.heldSeconds);
    }
    if (!r.failed) {
        if (!r.replayCommand.empty())
            text += fmt::format("monkey: the last launch replays with: {}\n", r.replayCommand);
        return text;
    }
    text += fmt::format("monkey: seed {}, launch {}, frame {} ({:.2f} s of its game time): {}\n",
                        s.seed, r.launch, r.frame, r.launchTime, r.check);
    text += fmt::format("monkey: replay file {}, data folder at the launch's start {}\n",
                        r.replay.string(), r.dataCopy.string());
    text += fmt::format("monkey: replay with: {}\n", r.replayCommand);
    return text;
}

}  // namespace autoplay
