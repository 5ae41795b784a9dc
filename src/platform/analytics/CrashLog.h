#pragma once

#include <string_view>

namespace analytics {

// The crash-log service: breadcrumb lines that tell what led up to a crash, and the report of an
// uncaught exception.
class CrashLog {
  public:
    virtual ~CrashLog() = default;

    virtual void Log(std::string_view breadcrumb) = 0;
    virtual void SetReportUncaughtExceptionsAsFatal(bool on) = 0;
    virtual bool reportsUncaughtExceptionsAsFatal() const = 0;
};

}  // namespace analytics
