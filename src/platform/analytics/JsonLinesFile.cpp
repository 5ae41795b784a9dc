#include "platform/analytics/JsonLinesFile.h"

#include <spdlog/spdlog.h>

#include <system_error>

namespace analytics {

bool JsonLinesFile::Append(const nlohmann::json& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    return AppendLocked(line);
}

bool JsonLinesFile::TryAppend(const nlohmann::json& line) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    return lock.owns_lock() && AppendLocked(line);
}

bool JsonLinesFile::Writable(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream probe(path, std::ios::out | std::ios::app);
    return probe.is_open();
}

bool JsonLinesFile::AppendLocked(const nlohmann::json& line) {
    if (!out_.is_open() && !Open()) return false;
    // Text from outside (event names, parameter values) may not be valid UTF-8; it is written
    // with replacement characters rather than lost.
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
    if (!out_) {
        out_.close();
        ReportFailure("cannot write");
        return false;
    }
    failing_ = false;
    return true;
}

bool JsonLinesFile::Open() {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    out_.clear();
    out_.open(path_, std::ios::out | std::ios::app);
    if (!out_.is_open()) {
        ReportFailure("cannot open");
        return false;
    }
    return true;
}

void JsonLinesFile::ReportFailure(const char* what) {
    if (failing_) return;
    failing_ = true;
    spdlog::error("{} '{}'; lines are dropped until it can be written", what, path_.string());
}

}  // namespace analytics
