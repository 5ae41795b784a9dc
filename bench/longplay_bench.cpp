// A long play in one process: the whole app from the logo, with the services the program wires
// (the store, the build settings, analytics and the crash log, the remote configuration, the
// picture download, the consent dialog and the local ad network), played by the autoplay player
// for 100 treatments and the quit, headless on the fixed clock. Reports the resident memory once
// the first treatment has reached the end screen and once the last one has, and the growth in
// between: whatever each round leaves behind shows there. Target: under 1 MB of growth. The
// player's own list of the steps it took grows with the play too (some 45 steps a round) and is
// part of the figure; it is reported beside it.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "autoplay/AutoplayPlayer.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/JsonLinesCrashLog.h"
#include "platform/consent/LocalConsent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ShippedFiles.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureDownload.h"
#include "platform/remoteconfig/HttpRemoteConfig.h"
#include "platform/store/SqliteStore.h"
#include "scenes/Scenes.h"
#include "services/BuildSettings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 100;
// A treatment with the screens around it takes under three minutes of game time.
constexpr long kFrameCap = 60L * 60 * 5 * kRounds;

// Resident memory in kilobytes, from /proc/self/statm (its second field, in pages).
double ResidentKb() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1.0;
    long size = 0, resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    if (read != 2) return -1.0;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

// The program's services on one data folder, torn down in the order the program tears them down.
struct App {
    explicit App(const fs::path& dataDir, const BuildSettings& buildSettings)
        : settings(buildSettings), store(store::SqliteStore::Open(dataDir)) {
        auto& services = engine.services();
        scenes::RegisterScenes(engine);
        services.Set<store::KeyValueStore>(store.get());
        services.Set<BuildSettings>(&settings);
        analytics = std::make_unique<analytics::JsonLinesAnalytics>(engine.trace(), dataDir);
        crashLog = std::make_unique<analytics::JsonLinesCrashLog>(dataDir);
        services.Set<analytics::Analytics>(analytics.get());
        services.Set<analytics::CrashLog>(crashLog.get());
        remoteConfig = std::make_unique<remoteconfig::HttpRemoteConfig>(
            engine.mainThreadQueue(), engine.trace(), settings.remoteConfigUrl, dataDir,
            settings.remoteConfigPollSeconds, http);
        services.Set<remoteconfig::RemoteConfig>(remoteConfig.get());
        pictures = std::make_unique<net::PictureDownload>(http, engine.mainThreadQueue());
        services.Set<net::PictureDownload>(pictures.get());
        consent::LocalConsentOptions consentOptions;
        consentOptions.failUpdate = settings.consentFailUpdate;
        consentOptions.failForm = settings.consentFailForm;
        consentSdk = std::make_unique<consent::LocalConsent>(engine, dataDir, consentOptions);
        services.Set<consent::ConsentSdk>(consentSdk.get());
        adNetwork = std::make_unique<ads::LocalAdNetwork>(engine, settings.localAds);
        services.Set<ads::AdSdk>(adNetwork.get());
    }
    ~App() {
        auto& services = engine.services();
        services.Set<ads::AdSdk>(nullptr);
        adNetwork.reset();
        services.Set<consent::ConsentSdk>(nullptr);
        consentSdk.reset();
        services.Set<remoteconfig::RemoteConfig>(nullptr);
        remoteConfig.reset();
        services.Set<net::PictureDownload>(nullptr);
        pictures.reset();
    }

    BuildSettings settings;
    std::unique_ptr<store::SqliteStore> store;
    std::unique_ptr<analytics::JsonLinesAnalytics> analytics;
    std::unique_ptr<analytics::JsonLinesCrashLog> crashLog;
    engine::Engine engine;
    net::HttpClient http;
    std::unique_ptr<remoteconfig::HttpRemoteConfig> remoteConfig;
    std::unique_ptr<net::PictureDownload> pictures;
    std::unique_ptr<consent::LocalConsent> consentSdk;
    std::unique_ptr<ads::LocalAdNetwork> adNetwork;
};

void BM_LongPlayResidentMemory(benchmark::State& state) {
    std::string problem;
    const std::optional<BuildSettings> settings =
        LoadBuildSettings(engine::ShippedFolder() / "settings.json", problem);
    if (!settings) {
        state.SkipWithError(("no build settings: " + problem).c_str());
        return;
    }
    // Placement lines are logged at error level on every round; they are not what is measured.
    spdlog::set_level(spdlog::level::off);
    char folder[] = "/tmp/pocket-clinic-longplay-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("cannot make a data folder");
        return;
    }
    double afterFirst = 0.0, afterLast = 0.0, peak = 0.0;
    int played = 0;
    std::size_t steps = 0;
    for (auto _ : state) {
        App app(folder, *settings);
        app.engine.LoadSceneNow(scenes::FirstScene());
        autoplay::AutoplaySettings play;
        play.rounds = kRounds;
        autoplay::AutoplayPlayer player(app.engine, play);
        for (long frame = 0; frame < kFrameCap && !app.engine.application().quitRequested();
             ++frame) {
            player.Tick();
            if (player.roundsPlayed() != played) {
                played = player.roundsPlayed();
                const double now = ResidentKb();
                if (played == 1) afterFirst = now;
                if (played == kRounds) afterLast = now;
                if (now > peak) peak = now;
            }
            if (player.state() != autoplay::AutoplayPlayer::State::Playing) break;
            app.engine.StepFixed();
        }
        // The quit stops the loop before the player has looked again: it sees the quit here.
        if (player.state() == autoplay::AutoplayPlayer::State::Playing) player.Tick();
        steps = player.steps().size();
        if (player.state() != autoplay::AutoplayPlayer::State::Finished || played != kRounds) {
            state.SkipWithError(("the long play stopped after " + std::to_string(played) +
                                 " treatments: " + player.message())
                                    .c_str());
        }
    }
    spdlog::set_level(spdlog::level::info);
    std::error_code ec;
    fs::remove_all(folder, ec);
    state.counters["rss_after_round_1_kB"] = afterFirst;
    state.counters["rss_after_round_100_kB"] = afterLast;
    state.counters["growth_kB"] = afterLast - afterFirst;
    state.counters["peak_kB"] = peak;
    state.counters["player_steps"] = static_cast<double>(steps);
}

BENCHMARK(BM_LongPlayResidentMemory)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
