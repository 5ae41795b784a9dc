#include "platform/engine/Trace.h"

#include <fcntl.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/engine/FileRead.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/JsonLines.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {

// Set while the log sink below writes a log line into the trace: the sink's lock is held then, so a
// failure of that write cannot be logged through the logger again.
thread_local bool inLogSink = false;

// Sends every log line of the process into the trace as a "log" event. A flush of the logger (a
// fatal error flushes it) flushes the trace.
class TraceSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    explicit TraceSink(Trace& trace) : trace_(trace) {}
    void Detach() {
        std::lock_guard<std::mutex> lock(mutex_);
        detached_ = true;
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        if (detached_) return;
        struct InSink {
            InSink() { inLogSink = true; }
            ~InSink() { inLogSink = false; }
        } inSink;
        trace_.Write("log",
                     {{"level", std::string(spdlog::level::to_string_view(msg.level).data(),
                                            spdlog::level::to_string_view(msg.level).size())},
                      {"text", std::string(msg.payload.data(), msg.payload.size())}});
    }
    void flush_() override {
        if (!detached_) trace_.Flush();
    }

  private:
    Trace& trace_;
    bool detached_ = false;
};

}  // namespace

// Runs `work` under the lock; a write error it causes is logged once the lock is released, since
// the log line itself comes back into the trace.
template <typename Work>
void Trace::Locked(Work&& work) {
    std::string failed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool hadError = !writeError_.empty();
        work();
        if (!hadError) failed = writeError_;
    }
    if (failed.empty()) return;
    if (inLogSink) {
        WriteToStderr("trace", failed + "; the rest of the trace is lost");
    } else {
        spdlog::error("trace: {}; the rest of the trace is lost", failed);
    }
}

Trace::Trace() {
    auto sink = std::make_shared<TraceSink>(*this);
    spdlog::default_logger()->sinks().push_back(sink);
    sink_ = sink;
}

Trace::~Trace() {
    auto sink = std::static_pointer_cast<TraceSink>(sink_);
    sink->Detach();
    auto& sinks = spdlog::default_logger()->sinks();
    std::erase_if(sinks, [&](const spdlog::sink_ptr& s) { return s.get() == sink.get(); });
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
}

bool Trace::OpenFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    CloseLocked();
    path_ = path;
    writeError_.clear();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        writeError_ = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    lastFlush_ = Clock::now();
    fileOpen_ = true;
    return true;
}

bool Trace::CloseFile() {
    Locked([this] { CloseLocked(); });
    return writesOk();
}

bool Trace::writesOk() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeError_.empty();
}

std::string Trace::writeError() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeError_;
}

void Trace::SetClock(double gameTime, double realTime, std::uint64_t frame) {
    Locked([&] {
        t_ = gameTime;
        rt_ = realTime;
        f_ = frame;
        FlushIfDueLocked();
    });
}

void Trace::Write(std::string_view ev, nlohmann::json fields) {
    if (!keep_ && !fileOpen_) return;
    Locked([&] {
        nlohmann::json line = {{"t", t_}, {"rt", rt_}, {"f", f_}, {"ev", ev}};
        for (auto& [key, value] : fields.items()) line[key] = std::move(value);
        if (fileOpen_) {
            const std::size_t from = buffer_.size();
            buffer_ += JsonLine(line);
            if (keepToTake_) toTake_.append(buffer_, from);
            FlushIfDueLocked();
        }
        if (keep_) events_.push_back(std::move(line));
    });
}

void Trace::Flush() {
    Locked([this] { FlushLocked(); });
}

void Trace::KeepLinesToTake(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    keepToTake_ = on;
    if (!on) toTake_.clear();
}

void Trace::TakeLines(std::string& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    out += toTake_;
    toTake_.clear();
}

void Trace::FlushIfDueLocked() {
    if (fd_ < 0) return;
    if (buffer_.size() >= kBufferLimit || Clock::now() - lastFlush_ >= kFlushPeriod) FlushLocked();
}

// After the first failed write nothing more is written: a trace with a hole in it would mislead.
void Trace::FlushLocked() {
    if (fd_ < 0) return;
    lastFlush_ = Clock::now();
    std::size_t written = 0;
    int error = 0;
    if (writeError_.empty() && !WriteAll(fd_, buffer_, written, error)) {
        writeError_ = "cannot write " + path_ + ": " + std::strerror(error != 0 ? error : EIO);
        fileOpen_ = false;
    }
    buffer_.clear();
}

void Trace::CloseLocked() {
    if (fd_ < 0) return;
    FlushLocked();
    if (::close(fd_) != 0 && writeError_.empty()) {
        writeError_ = "cannot write " + path_ + ": " + std::strerror(errno);
    }
    fd_ = -1;
    fileOpen_ = false;
}

std::vector<nlohmann::json> Trace::Events(std::string_view ev) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ev.empty()) return events_;
    std::vector<nlohmann::json> out;
    for (const auto& e : events_) {
        if (e["ev"] == ev) out.push_back(e);
    }
    return out;
}

void Trace::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
}

bool Trace::LooksLikeTrace(const std::filesystem::path& path, std::string& why) {
    // Longer than any line the trace writes; a file of another kind is not held whole.
    constexpr std::size_t kLongestLine = 1 << 20;
    std::string line;
    std::size_t number = 1;
    bool traceSoFar = true;
    const auto isTraceLine = [](std::string_view text) {
        const auto json = nlohmann::json::parse(text, nullptr, false);
        return json.is_object() && json.contains("t") && json.contains("f") && json.contains("ev");
    };
    const Problem problem = ReadPieces(path, [&](std::string_view piece) {
        while (!piece.empty()) {
            const std::size_t end = piece.find('\n');
            line.append(piece.substr(0, end));
            if (line.size() >= kLongestLine ||
                (end != std::string_view::npos && !isTraceLine(line))) {
                traceSoFar = false;
                return false;
            }
            if (end == std::string_view::npos) return true;
            piece.remove_prefix(end + 1);
            line.clear();
            ++number;
        }
        return true;
    });
    if (problem) {
        why = "it cannot be read";
        return false;
    }
    // A last line cut short (the run that wrote it was stopped) is a trace's, after whole ones.
    if (traceSoFar && (line.empty() || number > 1 || isTraceLine(line))) return true;
    why = "line " + std::to_string(number) + " is not a trace line";
    return false;
}

}  // namespace engine
