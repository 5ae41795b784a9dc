#pragma once

#include <atomic>
#include <exception>
#include <filesystem>
#include <string_view>

#include "platform/analytics/CrashLog.h"
#include "platform/analytics/JsonLinesFile.h"

namespace analytics {

// The crash log kept on the device, in `<dataDir>/crashlog.jsonl`: {"breadcrumb": text} per line,
// and, when uncaught exceptions are reported as fatal, one {"fatal": ..., "what": ...} line written
// just before the process ends on an uncaught exception.
class JsonLinesCrashLog final : public CrashLog {
  public:
    static constexpr std::string_view kFileName = "crashlog.jsonl";

    explicit JsonLinesCrashLog(const std::filesystem::path& dataDir) : file_(dataDir / kFileName) {}
    ~JsonLinesCrashLog() override;
    JsonLinesCrashLog(const JsonLinesCrashLog&) = delete;
    JsonLinesCrashLog& operator=(const JsonLinesCrashLog&) = delete;

    void Log(std::string_view breadcrumb) override;
    // The process has one terminate handler: the crash log that switched reporting on last owns it.
    void SetReportUncaughtExceptionsAsFatal(bool on) override;
    bool reportsUncaughtExceptionsAsFatal() const override { return reporter_.load() == this; }
    const std::filesystem::path& filePath() const { return file_.path(); }

  private:
    [[noreturn]] static void OnTerminate();

    JsonLinesFile file_;
    static std::atomic<JsonLinesCrashLog*> reporter_;
    static std::terminate_handler previous_;
};

}  // namespace analytics
