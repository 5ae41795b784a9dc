#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/analytics/Analytics.h"
#include "platform/analytics/JsonLinesFile.h"

namespace analytics {

// Analytics kept on the device: each event is one JSON object per line in
// `<dataDir>/analytics.jsonl`, {"event": name, "params": {parameter: value}}.
class JsonLinesAnalytics final : public Analytics {
  public:
    static constexpr std::string_view kFileName = "analytics.jsonl";

    JsonLinesAnalytics(engine::Trace& trace, const std::filesystem::path& dataDir);
    // Waits for dependency checks still in flight.
    ~JsonLinesAnalytics() override;

    // Checks on a worker thread that the file can be written; `done` runs on that thread.
    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    AppHandle DefaultApp() const override { return {"pocket-clinic"}; }

    // Returns once every check started so far has called its `done`.
    void WaitForPendingChecks();
    const std::filesystem::path& filePath() const { return file_.path(); }

  protected:
    void Record(std::string_view name, const std::optional<Parameter>& parameter) override;

  private:
    JsonLinesFile file_;
    std::mutex workersMutex_;
    std::vector<std::thread> workers_;
};

}  // namespace analytics
