// The game's cost of logging one analytics event: on the device only (its JSON line), and with the
// queue to the studio's collector (its JSON line and a committed row of the queue's SQLite file).
// No frame runs here, so nothing is sent: this is what a LogEvent costs the frame that calls it.
// The goal line sets each event's cost against a frame at 60 Hz: one event must not show in it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GoalReport.h"
#include "platform/analytics/CollectorSender.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/SqliteEventQueue.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Trace.h"
#include "platform/net/HttpClient.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path =
        fs::temp_directory_path() / ("pc-analytics-bench-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
};

void BM_LogEventOnTheDevice(benchmark::State& state) {
    Folder folder;
    engine::Trace trace;
    analytics::JsonLinesAnalytics service(trace, folder.path);
    for (auto _ : state) service.LogEvent("screen_view", "screen", "2-MainMenu");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEventOnTheDevice);

void BM_LogEventAndQueueIt(benchmark::State& state) {
    Folder folder;
    engine::Trace trace;
    analytics::JsonLinesAnalytics service(trace, folder.path);
    auto mainThread = std::make_shared<engine::MainThreadQueue>();
    net::HttpClient client;
    std::string error;
    const std::size_t capacity = 100000000;
    auto queue = analytics::SqliteEventQueue::Open(folder.path, capacity, error);
    analytics::CollectorSettings settings;
    settings.url = "http://127.0.0.1:9/v1/batch";
    settings.version = "0.1";
    settings.platform = "android";
    settings.session = 1;
    settings.mayIdentifySession = [] { return true; };
    settings.queueCapacity = capacity;
    analytics::CollectorSender sender(settings, std::move(queue), mainThread, client);
    service.SetSink(&sender);
    for (auto _ : state) service.LogEvent("screen_view", "screen", "2-MainMenu");
    service.SetSink(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEventAndQueueIt);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::vector<std::pair<std::string, double>> perEvent;  // seconds
    std::FILE* goals = bench::RunBenchmarks([&perEvent](const bench::Runs& runs) {
        for (const auto& r : runs) {
            if (r.error_occurred || r.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration)
                continue;
            perEvent.emplace_back(r.benchmark_name(),
                                  r.real_accumulated_time / static_cast<double>(r.iterations));
        }
    });
    benchmark::Shutdown();
    // A frame at 60 Hz is 16.7 ms; an event that takes less than 1 % of it does not show there.
    constexpr double kFrame = 1.0 / 60.0;
    std::fprintf(goals, "\nanalytics, one event logged (and queued), per event:\n");
    for (const auto& [name, seconds] : perEvent) {
        const bool goal = name.rfind("BM_LogEventAndQueueIt", 0) == 0;
        std::fprintf(goals, "  %-32s %8.1f us, %5.2f%% of a 60 Hz frame%s\n", name.c_str(),
                     seconds * 1e6, 100.0 * seconds / kFrame,
                     goal ? (seconds < 0.01 * kFrame ? " (goal: under 1%: met)"
                                                     : " (goal: under 1%: NOT met)")
                          : "");
    }
    return 0;
}
