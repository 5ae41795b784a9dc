#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

namespace analytics {

// An append-only file of one JSON object per line. It is opened on the first line (creating its
// folder) and again after a failure, so a data folder that appears later is used; while it cannot
// be written, lines are dropped with one error log line per failure streak.
class JsonLinesFile {
  public:
    explicit JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {}

    bool Append(const nlohmann::json& line);
    // For the crash path: gives up instead of waiting when another thread is writing.
    bool TryAppend(const nlohmann::json& line);
    const std::filesystem::path& path() const { return path_; }

    // Whether the file's folder can be created and the file opened for appending.
    static bool Writable(const std::filesystem::path& path);

  private:
    bool AppendLocked(const nlohmann::json& line);
    bool Open();
    void ReportFailure(const char* what);

    std::filesystem::path path_;
    std::mutex mutex_;
    std::ofstream out_;
    bool failing_ = false;
};

}  // namespace analytics
