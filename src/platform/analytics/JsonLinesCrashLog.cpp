#include "platform/analytics/JsonLinesCrashLog.h"

#include <fcntl.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/engine/JsonLines.h"
#include "platform/engine/KeptFile.h"

namespace analytics {

namespace fs = std::filesystem;

std::atomic<JsonLinesCrashLog*> JsonLinesCrashLog::reporter_{nullptr};
std::atomic<bool> JsonLinesCrashLog::reported_{false};

namespace {

struct FatalSignal {
    int number;
    std::string_view json;  // its name as a JSON string
};
constexpr std::array<FatalSignal, 5> kFatalSignals{{
    {SIGSEGV, "\"SIGSEGV\""},
    {SIGABRT, "\"SIGABRT\""},
    {SIGBUS, "\"SIGBUS\""},
    {SIGFPE, "\"SIGFPE\""},
    {SIGILL, "\"SIGILL\""},
}};

// What was in place before the crash handlers, put back when reporting is switched off.
std::mutex installMutex;
std::terminate_handler previousTerminate = nullptr;
std::array<struct sigaction, kFatalSignals.size()> previousActions{};

// The stack the signal handlers run on when their thread had none of its own (a sanitizer gives
// each thread one): static, so it never goes while a thread may still use it.
alignas(16) char signalStack[64 * 1024];
bool signalStackGiven = false;

// Writes `text` as a JSON string (quotes included) into `out`, which holds `capacity` >= 2 bytes,
// and returns its size. Invalid UTF-8 becomes replacement characters; text that does not fit is
// cut at a character boundary. Allocates nothing, so the terminate handler can use it.
std::size_t WriteJsonString(std::string_view text, char* out, std::size_t capacity) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t size = 0;
    out[size++] = '"';
    const std::size_t room = capacity - 1;  // the closing quote always fits
    while (!text.empty()) {
        char escaped[6];
        std::string_view piece;
        std::size_t consumed = 1;
        const auto c = static_cast<unsigned char>(text[0]);
        if (c == '"' || c == '\\') {
            escaped[0] = '\\';
            escaped[1] = static_cast<char>(c);
            piece = {escaped, 2};
        } else if (c < 0x20) {
            escaped[0] = '\\';
            escaped[1] = 'u';
            escaped[2] = '0';
            escaped[3] = '0';
            escaped[4] = kHex[c >> 4];
            escaped[5] = kHex[c & 0xF];
            piece = {escaped, 6};
        } else if (const std::size_t length = engine::Utf8Length(text); length == 0) {
            piece = kReplacement;
        } else {
            piece = text.substr(0, length);
            consumed = length;
        }
        if (size + piece.size() > room) break;
        for (const char p : piece) out[size++] = p;
        text.remove_prefix(consumed);
    }
    out[size++] = '"';
    return size;
}

// write() until all is written; gives up on an error, as a dying process can do no more.
void WriteAll(int fd, std::string_view text) {
    std::size_t written = 0;
    int error = 0;
    engine::WriteAll(fd, text, written, error);
}

void WriteAll(int fd, const char* data, std::size_t size) { WriteAll(fd, {data, size}); }

// Gives the calling thread the static signal stack, unless it has one already or another thread
// was given it.
void GiveSignalStack() {
    stack_t current{};
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    if (signalStackGiven) {
        spdlog::debug("crash handlers: this thread has no signal stack of its own");
        return;
    }
    stack_t stack{};
    stack.ss_sp = signalStack;
    stack.ss_size = sizeof signalStack;
    if (sigaltstack(&stack, nullptr) == 0) signalStackGiven = true;
}

// The time a file was last written, in UTC, as "20240131T154500Z".
std::string FileTimeText(const fs::path& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    const std::time_t seconds =
        ec ? std::time(nullptr)
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
           // libc++ 14 (the page's build) has no file_clock::to_sys; its file clock counts from
           // the system clock's epoch.
           : std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(
                 std::chrono::duration_cast<std::chrono::system_clock::duration>(
                     written.time_since_epoch())));
#else
           : std::chrono::system_clock::to_time_t(
                 std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                     fs::file_time_type::clock::to_sys(written)));
#endif
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text, size);
}

}  // namespace

JsonLinesCrashLog::JsonLinesCrashLog(const std::filesystem::path& dataDir)
    : file_(dataDir / kFileName),
      dataDir_(dataDir),
      reportPath_(dataDir / kReportFileName),
      reportPathText_(reportPath_.string()) {
    KeepEarlierReport();
}

JsonLinesCrashLog::~JsonLinesCrashLog() { SetReportUncaughtExceptionsAsFatal(false); }

void JsonLinesCrashLog::KeepEarlierReport() {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(reportPath_, ec))) return;
    const std::string stem =
        std::string(fs::path(kReportFileName).stem().string()) + "-" + FileTimeText(reportPath_);
    fs::path kept = dataDir_ / (stem + ".json");
    for (int n = 2; fs::exists(kept, ec); ++n) {
        kept = dataDir_ / (stem + "-" + std::to_string(n) + ".json");
    }
    fs::rename(reportPath_, kept, ec);
    if (ec) {
        spdlog::warn("crash report from an earlier run: {} (cannot be renamed to {}: {})",
                     reportPath_.string(), kept.string(), ec.message());
        return;
    }
    spdlog::warn("crash report from an earlier run: {}", kept.string());
    earlierReport_ = kept;
}

void JsonLinesCrashLog::Log(std::string_view breadcrumb) {
    file_.Append({{"breadcrumb", breadcrumb}});
    std::lock_guard<std::mutex> lock(breadcrumbsMutex_);
    const std::uint64_t logged = breadcrumbsLogged_.load(std::memory_order_relaxed);
    Breadcrumb& slot = breadcrumbs_[logged % kKeptBreadcrumbs];
    slot.size = WriteJsonString(breadcrumb, slot.json.data(), slot.json.size());
    breadcrumbsLogged_.store(logged + 1, std::memory_order_release);
}

void JsonLinesCrashLog::SetReportUncaughtExceptionsAsFatal(bool on) {
    std::lock_guard<std::mutex> lock(installMutex);
    JsonLinesCrashLog* current = reporter_.load();
    if (on) {
        if (current == this) return;
        std::error_code ec;
        fs::create_directories(dataDir_, ec);
        if (ec) {
            spdlog::error("cannot create '{}'; a crash report cannot be written: {}",
                          dataDir_.string(), ec.message());
        }
        reporter_.store(this);
        if (current != nullptr) return;  // the handlers are in place already
        GiveSignalStack();
        previousTerminate = std::set_terminate(&OnTerminate);
        for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
            struct sigaction action {};
            action.sa_handler = &OnSignal;
            sigemptyset(&action.sa_mask);
            // Once only, back to the default action; not blocked inside, so raising it again
            // there ends the process at once.
            action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
            sigaction(kFatalSignals[i].number, &action, &previousActions[i]);
        }
    } else if (current == this) {
        reporter_.store(nullptr);
        // Handlers someone else put in place since are theirs to keep.
        for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
            struct sigaction now {};
            sigaction(kFatalSignals[i].number, nullptr, &now);
            if (now.sa_handler == &OnSignal) {
                sigaction(kFatalSignals[i].number, &previousActions[i], nullptr);
            }
        }
        if (std::get_terminate() == &OnTerminate) std::set_terminate(previousTerminate);
        previousTerminate = nullptr;
    }
}

void JsonLinesCrashLog::WriteReport(std::string_view fatal, std::string_view key,
                                    std::string_view valueJson) const {
    // Neither through a symbolic link nor into a FIFO or a device: only a regular file of its own.
    const int fd = ::open(reportPathText_.c_str(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return;
    }
    WriteAll(fd, "{\"fatal\":\"");
    WriteAll(fd, fatal);
    WriteAll(fd, "\",\"");
    WriteAll(fd, key);
    WriteAll(fd, "\":");
    WriteAll(fd, valueJson);
    WriteAll(fd, ",\"breadcrumbs\":[");
    const std::uint64_t logged = breadcrumbsLogged_.load(std::memory_order_acquire);
    const std::uint64_t first = logged > kKeptBreadcrumbs ? logged - kKeptBreadcrumbs : 0;
    for (std::uint64_t i = first; i < logged; ++i) {
        if (i != first) WriteAll(fd, ",");
        const Breadcrumb& crumb = breadcrumbs_[i % kKeptBreadcrumbs];
        WriteAll(fd, crumb.json.data(), crumb.size);
    }
    WriteAll(fd, "]}\n");
    ::close(fd);
}

void JsonLinesCrashLog::OnSignal(int signal) {
    const int savedErrno = errno;
    JsonLinesCrashLog* log = reporter_.load();
    if (log != nullptr && !reported_.exchange(true)) {
        std::string_view name = "\"unknown signal\"";
        for (const FatalSignal& fatal : kFatalSignals) {
            if (fatal.number == signal) name = fatal.json;
        }
        log->WriteReport("signal", "signal", name);
    }
    errno = savedErrno;
    // The action is the default one again: this ends the process with the signal.
    raise(signal);
}

void JsonLinesCrashLog::OnTerminate() {
    std::string_view what = "terminate without an exception";
    std::exception_ptr current = std::current_exception();
    if (current) {
        what = "unknown exception";
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = e.what();  // lives as long as `current`
        } catch (...) {
        }
    }
    JsonLinesCrashLog* log = reporter_.load();
    if (log != nullptr) {
        if (!reported_.exchange(true)) {
            char json[1024];
            const std::size_t size = WriteJsonString(what, json, sizeof json);
            log->WriteReport("uncaught exception", "what", {json, size});
        }
        try {
            log->file_.TryAppend({{"fatal", "uncaught exception"}, {"what", what}});
        } catch (...) {
        }
    }
    if (previousTerminate != nullptr && previousTerminate != &OnTerminate) previousTerminate();
    std::abort();
}

}  // namespace analytics
