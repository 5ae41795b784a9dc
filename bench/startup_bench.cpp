// Headless start to the first frame: the program started as `pocket-clinic --headless --seconds
// 0.016` on a fresh data folder, which plays one frame and quits (goal: under 20 ms, wall clock),
// and, to tell the program's own work from the loading of its libraries, the same start inside
// this process: the store opened on a fresh folder, the scenes registered, the first scene loaded
// and one frame stepped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GoalReport.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/engine/Engine.h"
#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"

// Handed to posix_spawn so that the program starts with this process's environment; POSIX leaves
// the declaration to the user.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Returns a path that is cleared but not created, so the caller decides whether the folder is
// there before the start. The process id and the counter keep runs and calls apart; the removal
// takes away what an earlier process with the same id left.
fs::path FreshFolder() {
    static std::atomic<int> counter{0};
    fs::path dir =
        fs::temp_directory_path() /
        ("pocket-clinic-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    fs::remove_all(dir, ec);
    return dir;
}

// The program beside this benchmark in the build tree.
fs::path Program() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Two levels up, then down: build/bench/startup_bench gives build/app/pocket-clinic. An
    // unreadable link gives an empty path, which the caller tests for.
    return ec ? fs::path{} : self.parent_path().parent_path() / "app" / "pocket-clinic";
}

// Mean milliseconds, left by the two benchmarks for the summary in main. A benchmark that is
// filtered out or skipped at its start leaves its 0.0 here. The library may call a function
// several times while it settles the iteration count; the last call's mean stays.
double g_processMs = 0.0;
double g_inProcessMs = 0.0;

void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    const fs::path program = Program();
    if (program.empty() || !fs::exists(program)) {
        state.SkipWithError("no pocket-clinic beside the benchmarks");
        return;
    }
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = FreshFolder();
        const std::string dataDir = dir.string();
        const std::string exe = program.string();
        // The list points into exe and dataDir, so both must live until the spawn. The casts are
        // needed because posix_spawn takes char* const[]; the nullptr ends the list.
        std::vector<char*> argv{const_cast<char*>(exe.c_str()),
                                const_cast<char*>("--headless"),
                                const_cast<char*>("--seconds"),
                                const_cast<char*>("0.016"),
                                const_cast<char*>("--data-dir"),
                                const_cast<char*>(dataDir.c_str()),
                                nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Both redirections are applied in the child, so its output does not mix with the
        // benchmark's report.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        state.ResumeTiming();

        // The span runs from the spawn to the return of waitpid, so the program's shutdown counts
        // as well as its loading and its frame.
        const auto begin = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
        int status = 0;
        if (spawned == 0) ::waitpid(pid, &status, 0);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();

        state.PauseTiming();
        posix_spawn_file_actions_destroy(&actions);
        std::error_code ec;
        fs::remove_all(dir, ec);
        // The order matters: without a child status says nothing, and WEXITSTATUS has a meaning
        // only once WIFEXITED holds.
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
        total += ms;
        // Manual time is given in seconds: a start of 15 ms is passed as 0.015.
        state.SetIterationTime(ms / 1000.0);
        state.ResumeTiming();
    }
    if (state.iterations() > 0) g_processMs = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_StartInProcess(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    double total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path dir = FreshFolder();
        fs::create_directories(dir);
        state.ResumeTiming();

        const auto begin = std::chrono::steady_clock::now();
        {
            auto engine = std::make_unique<engine::Engine>();
            auto store = store::SqliteStore::Open(dir);
            engine->services().Set<store::KeyValueStore>(store.get());
            auto analytics = std::make_unique<analytics::JsonLinesAnalytics>(engine->trace(), dir);
            engine->services().Set<analytics::Analytics>(analytics.get());
            scenes::RegisterScenes(*engine);
            engine->LoadSceneNow(scenes::FirstScene());
            engine->StepFixed();
            benchmark::DoNotOptimize(engine->time().frame);
            // The engine holds plain pointers to the store and the analytics. Declared first, it
            // would be destroyed last, after both of them, so it is ended by hand here. This
            // teardown is inside the measured span.
            engine.reset();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count();
        total += ms;

        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(dir, ec);
        state.ResumeTiming();
    }
    spdlog::set_level(spdlog::level::info);
    g_inProcessMs = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartInProcess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::FILE* goals = bench::RunBenchmarks();
    benchmark::Shutdown();
    // The goal is printed, not enforced: the exit code is 0 however long the start took.
    std::fprintf(
        goals,
        "\nheadless start to the first frame: %.1f ms for the program (goal: under 20 ms), "
        "of which %.1f ms is its own start inside a process\n",
        g_processMs, g_inProcessMs);
    return 0;
}
