// Frames of the treatment scene, played by the autoplay player on the fixed clock, while a fetch
// of the remote configuration hangs against a server that takes the connection and never
// answers, and the same frames without the fetch. Reported: the longest frame of each run
// (longest_frame_ms); the goal is no more than 1 ms more with the hanging fetch.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "autoplay/AutoplayPlayer.h"
#include "net/SilentServer.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"

namespace {

using Clock = std::chrono::steady_clock;

// Ten seconds of the treatment at 60 frames a second.
constexpr int kFrames = 600;

// state.range(0): 1 with the hanging fetch, 0 without.
void BM_TreatmentFramesDuringAHangingFetch(benchmark::State& state) {
    const bool hanging = state.range(0) == 1;
    spdlog::set_level(spdlog::level::off);
    std::string folder = (std::filesystem::temp_directory_path() / "pc-rc-bench-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("no scratch folder");
        return;
    }
    double longest = 0.0;
    {
        auto store = store::SqliteStore::Open(folder);
        net_test::SilentServer silent;
        for (auto _ : state) {
            state.PauseTiming();
            auto engine = std::make_unique<engine::Engine>();
            engine->services().Set<store::KeyValueStore>(store.get());
            scenes::RegisterScenes(*engine);
            store->SetInt("CharacterSelected", 0);
            store->SetInt("GamePlay", 0);
            engine->LoadSceneNow("6-MainGame");
            auto player = std::make_unique<autoplay::AutoplayPlayer>(*engine);
            auto client = std::make_unique<net::HttpClient>();
            auto config = std::make_unique<remoteconfig::HttpRemoteConfig>(
                engine->mainThreadQueue(), engine->trace(),
                hanging ? silent.Url("/config.json") : std::string(), folder, 60.0, *client);
            net::HttpRequest limits;
            limits.totalTimeoutSeconds = 600.0;  // longer than the run: it hangs throughout
            config->SetRequestLimits(limits);
            if (hanging) config->FetchAsync(std::chrono::seconds(0), [](const auto&) {});
            state.ResumeTiming();

            for (int frame = 0; frame < kFrames; ++frame) {
                if (player->state() == autoplay::AutoplayPlayer::State::Playing) player->Tick();
                const auto start = Clock::now();
                engine->StepFixed();
                const std::chrono::duration<double, std::milli> took = Clock::now() - start;
                longest = std::max(longest, took.count());
            }

            state.PauseTiming();
            config.reset();
            client.reset();
            player.reset();
            engine.reset();
            state.ResumeTiming();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    spdlog::set_level(spdlog::level::info);
    state.counters["longest_frame_ms"] = benchmark::Counter(longest);
}
BENCHMARK(BM_TreatmentFramesDuringAHangingFetch)
    ->ArgName("hanging_fetch")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
