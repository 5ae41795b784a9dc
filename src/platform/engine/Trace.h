#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// What happened when: one JSON object per line, {"t": game s, "rt": real s, "f": frame, "ev": kind,
// ...}. Written to a file (--trace FILE) and/or kept in memory for tests.
//
// The file is written in whole lines from a buffer that is handed to the system at least once a
// second of wall-clock time (checked every frame and every line), so a run that is killed or
// crashes loses at most about the last second; a fatal error flushes it at once.
class Trace {
  public:
    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Creates or truncates the file. False (with the reason in writeError()) if it cannot.
    bool OpenFile(const std::string& path);
    // Writes what is buffered and closes the file. False if any write to it ever failed.
    bool CloseFile();
    void KeepInMemory(bool on) { keep_ = on; }
    bool enabled() const { return keep_ || fileOpen_; }

    // Whether every write to the file so far succeeded, and if not, why the first one failed.
    bool writesOk() const;
    std::string writeError() const;

    void SetClock(double gameTime, double realTime, std::uint64_t frame);
    void Write(std::string_view ev, nlohmann::json fields = nlohmann::json::object());
    // Hands the buffered lines to the system now.
    void Flush();
    // While on, every line written to the file is also kept, as written, for TakeLines: a reader
    // of the trace as it grows (the page's console) takes them from memory in batches instead of
    // reading the file back.
    void KeepLinesToTake(bool on);
    // Appends the lines written since the last take (whole lines, each ending in a newline).
    void TakeLines(std::string& out);

    // Events kept in memory, optionally of one kind.
    std::vector<nlohmann::json> Events(std::string_view ev = {}) const;
    void Clear();

    // Whether an existing file holds only trace lines (an empty file counts): every line a JSON
    // object with "t", "f" and "ev". A last line cut short by a killed run is forgiven after at
    // least one whole line. `why` says what was found otherwise.
    static bool LooksLikeTrace(const std::filesystem::path& path, std::string& why);

  private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kFlushPeriod = std::chrono::seconds(1);
    static constexpr std::size_t kBufferLimit = 64 * 1024;

    template <typename Work>
    void Locked(Work&& work);
    void FlushLocked();
    void FlushIfDueLocked();
    void CloseLocked();

    mutable std::mutex mutex_;
    int fd_ = -1;
    std::atomic<bool> fileOpen_ = false;
    std::string path_;
    std::string buffer_;
    bool keepToTake_ = false;
    std::string toTake_;
    std::string writeError_;
    Clock::time_point lastFlush_{};
    bool keep_ = false;
    std::vector<nlohmann::json> events_;
    double t_ = 0.0;
    double rt_ = 0.0;
    std::uint64_t f_ = 0;
    std::shared_ptr<void> sink_;
};

}  // namespace engine
