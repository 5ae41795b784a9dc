// A whole treatment, and the whole app around one, played by the autoplay player, headless on the
// fixed clock, as fast as the machine allows: the scene is built, every stage of the route is
// played through pointer events, and the run ends when the end screen loads. Reported as game
// seconds played per wall second. Goal: at least 10,000 for the whole app (one round from the logo)
// and for one treatment (patient 0, microscope route, no pause).
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GoalReport.h"
#include "autoplay/AutoplayPlayer.h"
#include "platform/engine/Engine.h"
#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"

namespace {

constexpr const char* kEndScene = "7-EndScene";
// Ten minutes of game time: a treatment takes about two.
constexpr int kFrameCap = 60 * 60 * 10;

// A data folder of its own, removed afterwards.
class ScratchDir {
  public:
    ScratchDir() {
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() /
            ("pocket-clinic-bench-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Plays one treatment; returns the game seconds it took, or a negative number if the player
// did not reach the end screen.
double PlayOnce(engine::Engine& engine, store::KeyValueStore& store, int patient, int route,
                double pause) {
    store.SetInt("CharacterSelected", patient);
    store.SetInt("GamePlay", route);
    engine.LoadSceneNow("6-MainGame");
    const double start = engine.time().gameTime;
    autoplay::AutoplaySettings settings;
    settings.pauseBetweenActions = pause;
    autoplay::AutoplayPlayer player(engine, settings);
    for (int frame = 0;
         frame < kFrameCap && player.state() == autoplay::AutoplayPlayer::State::Playing; ++frame) {
        player.Tick();
        if (player.state() == autoplay::AutoplayPlayer::State::Playing) engine.StepFixed();
    }
    if (player.state() != autoplay::AutoplayPlayer::State::Finished) return -1.0;
    return engine.time().gameTime - start;
}

// state.range(0): patient; state.range(1): 0 microscope route, 1 blood-group route;
// state.range(2): the player's look before each action, in hundredths of a second.
void BM_AutoplayTreatment(benchmark::State& state) {
    const int patient = static_cast<int>(state.range(0));
    const int route = static_cast<int>(state.range(1));
    const double pause = static_cast<double>(state.range(2)) / 100.0;
    // Placement lines are logged at error level on every run; they are not what is measured.
    spdlog::set_level(spdlog::level::off);

    ScratchDir dir;
    auto store = store::SqliteStore::Open(dir.path());
    double gameSeconds = 0.0;
    std::int64_t treatments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<engine::Engine>();
        engine->services().Set<store::KeyValueStore>(store.get());
        scenes::RegisterScenes(*engine);
        // The end screen is only where a treatment leaves to; an empty one stands in if absent.
        if (!engine->HasScene(kEndScene)) engine->RegisterScene(kEndScene, [](engine::Node&) {});
        state.ResumeTiming();

        const double played = PlayOnce(*engine, *store, patient, route, pause);
        if (played < 0.0) {
            state.SkipWithError("the autoplay player did not reach the end screen");
            break;
        }
        gameSeconds += played;
        ++treatments;

        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
    spdlog::set_level(spdlog::level::info);
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["game_s_per_treatment"] =
        benchmark::Counter(treatments ? gameSeconds / static_cast<double>(treatments) : 0.0);
}

// The whole app from the logo, as `--headless --autoplay` plays it: the start-up chain, the menu,
// the carousel, the detail screen, one treatment, the end screen, and the quit from the menu, on
// a fresh data folder each time (the first-run defaults are written on every run).
void BM_AutoplayWholeApp(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    double gameSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<ScratchDir>();
        auto store = store::SqliteStore::Open(dir->path());
        auto engine = std::make_unique<engine::Engine>();
        engine->services().Set<store::KeyValueStore>(store.get());
        scenes::RegisterScenes(*engine);
        state.ResumeTiming();

        engine->LoadSceneNow(scenes::FirstScene());
        autoplay::AutoplaySettings settings;
        settings.pauseBetweenActions = 0.0;
        settings.rounds = 1;
        autoplay::AutoplayPlayer player(*engine, settings);
        for (int frame = 0; frame < kFrameCap; ++frame) {
            player.Tick();
            if (player.state() != autoplay::AutoplayPlayer::State::Playing) break;
            engine->StepFixed();
        }
        if (player.state() != autoplay::AutoplayPlayer::State::Finished) {
            state.SkipWithError(
                ("the autoplay player did not go round the app: " + player.message()).c_str());
            break;
        }
        gameSeconds += engine->time().gameTime;

        state.PauseTiming();
        engine.reset();
        store.reset();
        dir.reset();
        state.ResumeTiming();
    }
    spdlog::set_level(spdlog::level::info);
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AutoplayWholeApp)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_AutoplayTreatment)
    ->ArgNames({"patient", "route", "pause_cs"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 0})
    ->Args({0, 0, 35})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::vector<std::pair<std::string, double>> rates;
    std::FILE* goals = bench::RunBenchmarks([&rates](const bench::Runs& runs) {
        for (const auto& r : runs) {
            if (r.error_occurred || r.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration)
                continue;
            if (auto it = r.counters.find("game_s_per_wall_s"); it != r.counters.end())
                rates.emplace_back(r.benchmark_name(), it->second.value);
        }
    });
    benchmark::Shutdown();
    std::fprintf(goals, "\nautoplay, headless on the fixed clock, game seconds per wall second:\n");
    for (const auto& [name, rate] : rates) {
        const bool goal = name.rfind("BM_AutoplayWholeApp", 0) == 0 ||
                          name.find("patient:0/route:0/pause_cs:0") != std::string::npos;
        std::fprintf(goals, "  %-62s %8.0fx%s\n", name.c_str(), rate,
                     goal
                         ? (name.rfind("BM_AutoplayWholeApp", 0) == 0 ? " (goal: at least 30,000x)"
                                                                      : " (goal: at least 10,000x)")
                         : "");
    }
    return 0;
}
