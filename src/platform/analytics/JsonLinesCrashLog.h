#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/analytics/CrashLog.h"
#include "platform/analytics/JsonLinesFile.h"

namespace analytics {

// The crash log kept on the device, in the data folder.
//
// - `crashlog.jsonl`: {"breadcrumb": text} per line, and, when uncaught exceptions are reported as
//   fatal, one {"fatal": "uncaught exception", "what": ...} line written just before the process
//   ends on an uncaught exception.
// - The last kKeptBreadcrumbs breadcrumbs are also kept in memory, already written as JSON text,
//   so a crash report needs no allocation.
// - While uncaught exceptions are reported as fatal, a terminate handler and handlers for the fatal
//   signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) write `crash-report.json`, one JSON object:
//   {"fatal": "signal", "signal": "SIGSEGV", "breadcrumbs": [...]} or
//   {"fatal": "uncaught exception", "what": ..., "breadcrumbs": [...]}, oldest breadcrumb first.
//   The signal path uses only open/write/close on a path and buffers made beforehand; it then
//   raises the signal again with its default action, so the exit status still names the signal.
//   The terminate handler writes its report, hands over to the handler it replaced and aborts.
// - Made on a data folder holding a report, it logs one warning naming the report and keeps it,
//   set aside as `crash-report.json.earlier-<UTC time of the crash>` (engine::SetAside), so the
//   next start does not report it again.
class JsonLinesCrashLog final : public CrashLog {
  public:
    static constexpr std::string_view kFileName = "crashlog.jsonl";
    static constexpr std::string_view kReportFileName = "crash-report.json";
    // What a report of an earlier run is set aside as.
    static constexpr std::string_view kEarlierTag = "earlier";
    static constexpr std::size_t kKeptBreadcrumbs = 64;
    // Room for one kept breadcrumb as JSON text; a longer one is cut at a character boundary.
    static constexpr std::size_t kBreadcrumbBytes = 512;

    explicit JsonLinesCrashLog(const std::filesystem::path& dataDir);
    ~JsonLinesCrashLog() override;
    JsonLinesCrashLog(const JsonLinesCrashLog&) = delete;
    JsonLinesCrashLog& operator=(const JsonLinesCrashLog&) = delete;

    void Log(std::string_view breadcrumb) override;
    // The process has one set of crash handlers: the crash log that switched reporting on last owns
    // them. Switching off (or the log going) puts back the handlers found when it was switched on.
    // Switching on also gives the calling thread a stack for the signal handlers if it has none,
    // so a stack overflow can be reported.
    void SetReportUncaughtExceptionsAsFatal(bool on) override;
    bool reportsUncaughtExceptionsAsFatal() const override { return reporter_.load() == this; }
    const std::filesystem::path& filePath() const { return file_.path(); }
    const std::filesystem::path& reportPath() const { return reportPath_; }
    // Where the report of an earlier run found at the start was kept; empty if none was.
    const std::filesystem::path& earlierReport() const { return earlierReport_; }

  private:
    struct Breadcrumb {
        std::array<char, kBreadcrumbBytes> json;
        std::size_t size = 0;
    };

    void KeepEarlierReport();
    // Writes the report file; safe to call from a signal handler.
    void WriteReport(std::string_view fatal, std::string_view key,
                     std::string_view valueJson) const;
    [[noreturn]] static void OnTerminate();
    static void OnSignal(int signal);

    JsonLinesFile file_;
    std::filesystem::path dataDir_;
    std::filesystem::path reportPath_;
    std::filesystem::path earlierReport_;
    std::string reportPathText_;  // made beforehand, for open() in a signal handler
    std::mutex breadcrumbsMutex_;
    std::array<Breadcrumb, kKeptBreadcrumbs> breadcrumbs_{};
    std::atomic<std::uint64_t> breadcrumbsLogged_{0};

    static std::atomic<JsonLinesCrashLog*> reporter_;
    static std::atomic<bool> reported_;
};

}  // namespace analytics
