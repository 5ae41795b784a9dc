#include "platform/analytics/JsonLinesCrashLog.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace analytics {

std::atomic<JsonLinesCrashLog*> JsonLinesCrashLog::reporter_{nullptr};
std::terminate_handler JsonLinesCrashLog::previous_ = nullptr;

JsonLinesCrashLog::~JsonLinesCrashLog() { SetReportUncaughtExceptionsAsFatal(false); }

void JsonLinesCrashLog::Log(std::string_view breadcrumb) {
    file_.Append({{"breadcrumb", breadcrumb}});
}

void JsonLinesCrashLog::SetReportUncaughtExceptionsAsFatal(bool on) {
    JsonLinesCrashLog* current = reporter_.load();
    if (on) {
        if (current == this) return;
        if (current == nullptr) previous_ = std::set_terminate(&OnTerminate);
        reporter_.store(this);
    } else if (current == this) {
        reporter_.store(nullptr);
        std::set_terminate(previous_);
        previous_ = nullptr;
    }
}

void JsonLinesCrashLog::OnTerminate() {
    std::string what = "unknown exception";
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
    } else {
        what = "terminate without an exception";
    }
    if (JsonLinesCrashLog* log = reporter_.load())
        log->file_.TryAppend({{"fatal", "uncaught exception"}, {"what", what}});
    if (previous_) previous_();
    std::abort();
}

}  // namespace analytics
