#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>  // kept for the files that include this one for it
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace analytics {

// An append-only file of one JSON object per line. It is opened on the first line (creating its
// folder) and again after a failure, so a data folder that appears later is used; while it cannot
// be written, lines are dropped with one error log line per failure streak.
//
// What is found under the file's name must be a regular file: a symbolic link is not followed (so
// nothing outside the data folder is written through one), and a FIFO or a device is refused
// without waiting. Each line goes in whole or not at all: a write cut short (a full disk) is
// taken back, and a line left cut short by an earlier run is cut off when the file is opened.
// Past kMaxBytes the file becomes `<name>.1` (replacing the one before) and a new one begins.
class JsonLinesFile {
  public:
    static constexpr std::uintmax_t kMaxBytes = 1024 * 1024;

    explicit JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    bool Append(const nlohmann::json& line);
    // For the crash path: gives up instead of waiting when another thread is writing.
    bool TryAppend(const nlohmann::json& line);
    const std::filesystem::path& path() const { return path_; }
    // The older generation, kept after a rotation.
    std::filesystem::path previousPath() const { return path_.string() + ".1"; }

    // Whether the file's folder can be created and the file opened for appending.
    static bool Writable(const std::filesystem::path& path);

  private:
    bool AppendLocked(const nlohmann::json& line);
    bool Open();
    void Close();
    bool Rotate();
    void ReportFailure(const char* what, const std::string& why);

    std::filesystem::path path_;
    std::mutex mutex_;
    int fd_ = -1;
    std::uintmax_t size_ = 0;
    bool failing_ = false;
};

}  // namespace analytics
