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

#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"

namespace {

constexpr int kNodes = 1000;
constexpr std::size_t kRoutines = 200;
constexpr std::size_t kColliders = 100;

// Swings its node back and forth on a path of its own.
class Swing : public engine::Behaviour {
  public:
    explicit Swing(float phase) : phase_(phase) {}
    void Update() override {
        const float t = static_cast<float>(engine().time().gameTime) + phase_;
        node()->SetLocalPosition(
            {960.0f + 800.0f * std::sin(t), 540.0f + 400.0f * std::cos(1.3f * t), 0.0f});
    }

  private:
    float phase_;
};

// Keeps one routine running for as long as its node is on.
class Pulse : public engine::Behaviour {
  public:
    explicit Pulse(bool everyFrame) : everyFrame_(everyFrame) {}
    long beats = 0;
    void Start() override { StartCoroutine(everyFrame_ ? EveryFrame() : EveryTenth()); }

  private:
    engine::Routine EveryFrame() {
        for (;;) {
            ++beats;
            co_await engine::NextFrame();
        }
    }
    engine::Routine EveryTenth() {
        for (;;) {
            ++beats;
            co_await engine::WaitForSeconds(0.1);
        }
    }
    bool everyFrame_;
};

// Ten wards of nine beds of ten items: 1,000 nodes. Every ninth item moves a collider, two in
// nine run a routine, the rest are images, so the tree is as deep as a real scene's.
void BuildBusyScene(engine::Node& root) {
    int item = 0;
    for (int w = 0; w < 10; ++w) {
        engine::Node* ward = root.AddChild("ward" + std::to_string(w));
        for (int b = 0; b < 9; ++b) {
            engine::Node* bed = ward->AddChild("bed" + std::to_string(b));
            bed->SetSize({100, 60});
            bed->AddComponent<engine::Image>();
            for (int k = 0; k < 10; ++k, ++item) {
                engine::Node* n = bed->AddChild("item" + std::to_string(k));
                switch (item % 9) {
                    case 0:
                        engine::Collider2D::Box(n, {40, 40});
                        n->AddComponent<Swing>(0.37f * static_cast<float>(item));
                        break;
                    case 1:
                    case 2:
                        n->AddComponent<Pulse>(item % 9 == 1);
                        break;
                    default:
                        n->SetSize({20, 20});
                        n->AddComponent<engine::Image>();
                        break;
                }
            }
        }
    }
}

int CountNodes(const engine::Node& n) {
    int count = 1;
    for (const auto& c : n.children()) count += CountNodes(*c);
    return count;
}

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

// The same frame with the digest of the whole scene state made after it, as a recording, a
// replay or --trace-hashes make it.
void BM_EngineFrameStateHash(benchmark::State& state) {
    engine::Engine engine;
    engine.RegisterScene("busy", BuildBusyScene);
    engine.LoadSceneNow("busy");
    engine.SetStateHashing(true);
    for (int i = 0; i < 10; ++i) engine.StepFixed();
    for (auto _ : state) {
        engine.StepFixed();
        benchmark::DoNotOptimize(engine.stateHash());
    }
}
BENCHMARK(BM_EngineFrameStateHash)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The goal line takes the fastest figure the runs gave (the median, with repetitions).
    class Collect : public benchmark::ConsoleReporter {
      public:
        double micros = 0.0;
        void ReportRuns(const std::vector<Run>& runs) override {
            for (const Run& r : runs) {
                if (r.error_occurred || r.iterations == 0) continue;
                if (r.run_name.function_name != "BM_EngineFrame") continue;
                const bool median = r.aggregate_name == "median";
                if (r.run_type == Run::RT_Aggregate && !median) continue;
                const double us = r.GetAdjustedRealTime();
                micros = median || micros == 0.0 ? us : std::min(micros, us);
            }
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.micros > 0.0) {
        std::printf(
            "\nengine frame, 1,000 nodes, 200 routines, 100 moving colliders: %.2f us "
            "(goal: at most 2.5 us, and at least 40x faster than the peer engine's fairest "
            "variant)\n",
            reporter.micros);
    }
    return 0;
}
