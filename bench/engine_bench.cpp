// One frame of a busy scene: 1,000 nodes, 200 running routines and 100 colliders that move every
// frame tick (so every physics tick tests every pair). Goal: at most 2.5 µs a frame on one core,
// and at least 40 times faster than the peer engine's fairest variant on the same tree
// (/work/shared/perf/run.sh sets the two side by side).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BusyScene.h"
#include "GoalReport.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"

namespace {

using namespace busy_scene;

void BM_EngineFrame(benchmark::State& state) {
    engine::Engine engine;
    engine.RegisterScene("busy", BuildBusyScene);
    engine.LoadSceneNow("busy");
    for (int i = 0; i < 10; ++i) engine.StepFixed();
    const auto colliders = engine.FindObjectsOfType<engine::Collider2D>().size();
    if (CountNodes(engine.sceneRoot()) - 1 != kNodes || engine.RunningRoutineCount() != kRoutines ||
        colliders != kColliders) {
        state.SkipWithError("the scene is not the one described");
        return;
    }
    for (auto _ : state) {
        engine.StepFixed();
    }
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The goal line takes the fastest figure the runs gave (the median, with repetitions).
    double micros = 0.0;
    std::FILE* goals = bench::RunBenchmarks([&micros](const bench::Runs& runs) {
        for (const auto& r : runs) {
            if (r.error_occurred || r.iterations == 0) continue;
            const bool median = r.aggregate_name == "median";
            if (r.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate && !median) continue;
            const double us = r.GetAdjustedRealTime();
            micros = median || micros == 0.0 ? us : std::min(micros, us);
        }
    });
    benchmark::Shutdown();
    if (micros > 0.0) {
        std::fprintf(goals,
                     "\nengine frame, 1,000 nodes, 200 routines, 100 moving colliders: %.2f us "
                     "(goal: at most 2.5 us, and at least 40x faster than the peer engine's "
                     "fairest variant)\n",
                     micros);
    }
    return 0;
}
