/*
 * Starts a program on a web link, without a shell and without waiting for the program to end.
 * Open() checks the link, has FindProgram() resolve the file, then forks twice: the middle process
 * exits at once and the grandchild executes the file. The parent learns the outcome from two
 * places, the middle process's exit status for the second fork and a pipe for the exec.
 */
#include "platform/net/SpawnLinkOpener.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/engine/WebLink.h"

extern char** environ;

namespace net {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

// The program's file, found before forking: the child may only make async-signal-safe calls.
std::string FindProgram(const std::string& program) {
    if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : "";
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        // An empty entry means the current directory: "/a::/b" tries "/a", "." and "/b" in turn.
        // Without a colon left, substr takes the rest.
        const std::string_view dir = dirs.substr(0, colon);
        // Built by appending: gcc 12 warns wrongly (-Wrestrict) about assigning or adding a
        // literal to a string here.
        std::string candidate(dir.empty() ? std::string_view(".") : dir);
        candidate += '/';
        candidate += program;
        if (IsExecutableFile(candidate)) return candidate;
        if (colon == std::string_view::npos) return "";
        dirs.remove_prefix(colon + 1);
    }
}

// Repeats a call that a signal interrupted; any other failure is returned with errno intact.
template <typename Call>
auto RetryOnSignal(Call call) {
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

}  // namespace

bool SpawnLinkOpener::Open(const std::string& url) {
    if (const engine::Problem problem = engine::WebLinkProblem(url)) {
        spdlog::warn("link opener: refusing '{}': {}", engine::LoggableLink(url), problem.why());
        return false;
    }
    const std::string file = FindProgram(program_);
    if (file.empty()) {
        spdlog::error("link opener: cannot start {}: no such program", program_);
        return false;
    }
    // Built before the fork, since allocating in the child is not async-signal-safe.
    std::vector<char*> argv{const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()),
                            nullptr};
    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        spdlog::error("link opener: cannot start {}: {}", program_, std::strerror(errno));
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execve(file.c_str(), argv.data(), environ);
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    // Saved now, as close() may overwrite errno. The parent's write end must close too, or the
    // read below would never see end of file.
    const int forkError = errno;
    ::close(report[1]);
    int status = 0;
    if (child > 0) RetryOnSignal([&] { return ::waitpid(child, &status, 0); });
    int execError = 0;
    // Blocks until the exec settles: 0 bytes once it succeeds, a whole int holding errno when it
    // fails.
    const ssize_t got =
        RetryOnSignal([&] { return ::read(report[0], &execError, sizeof execError); });
    ::close(report[0]);
    // Exit status 1 means the second fork failed; its errno is not passed back, so EAGAIN stands
    // in.
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        spdlog::error("link opener: cannot start {}: {}", program_,
                      std::strerror(child < 0 ? forkError : EAGAIN));
        return false;
    }
    if (got == static_cast<ssize_t>(sizeof execError)) {
        spdlog::error("link opener: cannot start {}: {}", file, std::strerror(execError));
        return false;
    }
    return true;
}

}  // namespace net
