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

#include "platform/engine/FileWrite.h"
#include "platform/engine/JsonLines.h"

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
    fs::path kept;
    if (const engine::Problem problem = engine::SetAside(reportPath_, kEarlierTag, kept)) {
        spdlog::warn("crash report from an earlier run: {} (it {})", reportPath_.string(),
                     problem.why());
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
    slot.size = engine::JsonStringInto(breadcrumb, slot.json.data(), slot.json.size());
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
            const std::size_t size = engine::JsonStringInto(what, json, sizeof json);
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
