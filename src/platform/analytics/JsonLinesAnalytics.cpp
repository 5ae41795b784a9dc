#include "platform/analytics/JsonLinesAnalytics.h"

namespace analytics {

JsonLinesAnalytics::JsonLinesAnalytics(engine::Trace& trace, const std::filesystem::path& dataDir)
    : Analytics(trace), file_(dataDir / kFileName) {}

JsonLinesAnalytics::~JsonLinesAnalytics() { WaitForPendingChecks(); }

void JsonLinesAnalytics::CheckDependencies(std::function<void(DependencyStatus)> done) {
#ifdef __EMSCRIPTEN__
    // A page has no threads: the check (one small file write) runs here, and its answer reaches
    // the game as it does from a worker, through what `done` posts.
    if (done) {
        done(JsonLinesFile::Writable(file_.path()) ? DependencyStatus::Available
                                                   : DependencyStatus::StorageUnavailable);
    }
    return;
#endif
    std::lock_guard<std::mutex> lock(workersMutex_);
    workers_.emplace_back([path = file_.path(), done = std::move(done)] {
        const DependencyStatus status = JsonLinesFile::Writable(path)
                                            ? DependencyStatus::Available
                                            : DependencyStatus::StorageUnavailable;
        if (done) done(status);
    });
}

void JsonLinesAnalytics::WaitForPendingChecks() {
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> lock(workersMutex_);
        running.swap(workers_);
    }
    for (auto& worker : running) worker.join();
}

void JsonLinesAnalytics::Record(std::string_view name, const std::optional<Parameter>& parameter) {
    nlohmann::json params = nlohmann::json::object();
    if (parameter) params[parameter->name] = parameter->value;
    file_.Append({{"event", name}, {"params", std::move(params)}});
}

}  // namespace analytics
