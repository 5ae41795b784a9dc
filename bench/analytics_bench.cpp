// The game's cost of logging one analytics event: on the device only (its JSON line), and with the
// queue to the studio's collector (its JSON line and a committed row of the queue's SQLite file).
// No frame runs here, so nothing is sent: this is what a LogEvent costs the frame that calls it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/analytics/CollectorSender.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/analytics/SqliteEventQueue.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Trace.h"
#include "platform/web/HttpClient.h"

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
    for (auto _ : state) service.LogEvent("Send_Ad_Request_On_Play_Button", "placement", "menu");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEventOnTheDevice);

void BM_LogEventAndQueueIt(benchmark::State& state) {
    Folder folder;
    engine::Trace trace;
    analytics::JsonLinesAnalytics service(trace, folder.path);
    auto mainThread = std::make_shared<engine::MainThreadQueue>();
    web::HttpClient client;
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
    for (auto _ : state) service.LogEvent("Send_Ad_Request_On_Play_Button", "placement", "menu");
    service.SetSink(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogEventAndQueueIt);

}  // namespace

BENCHMARK_MAIN();
