// The cost of the scene state's digest: one frame of the benchmark tree (bench/BusyScene.h) with
// the digest made after it, as a recording, its replay or --trace-hashes make it, beside the same
// frame without. Off, the digest costs nothing (engine_bench keeps that frame's goal).
#include <benchmark/benchmark.h>

#include "BusyScene.h"

namespace {

void Frames(benchmark::State& state, bool hashing) {
    engine::Engine engine;
    engine.RegisterScene("busy", busy_scene::BuildBusyScene);
    engine.LoadSceneNow("busy");
    engine.SetStateHashing(hashing);
    for (int i = 0; i < 10; ++i) engine.StepFixed();
    for (auto _ : state) {
        engine.StepFixed();
        benchmark::DoNotOptimize(engine.stateHash());
    }
}

void BM_FrameWithoutStateHash(benchmark::State& state) { Frames(state, false); }
void BM_FrameWithStateHash(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_FrameWithoutStateHash)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWithStateHash)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
