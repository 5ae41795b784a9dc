/*
 * The constructor settles the display once: a DISPLAY already set is accepted without trying it,
 * otherwise Xvfb is found on PATH, forked, and the display number it reports through a pipe is
 * exported in DISPLAY. Each failure leaves a text in reason_, which makes ready() false. After
 * construction pid_ is above zero only if this object owns a server to stop. Shared() has to run
 * before a window is opened.
 */
#include "XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace frontend_test {

namespace {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace

XvfbDisplay& XvfbDisplay::Shared() {
    // Built on the first call and destroyed at normal exit, so all tests share one server.
    static XvfbDisplay display;
    return display;
}

XvfbDisplay::XvfbDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return;
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) {
        reason_ =
            "no DISPLAY and no Xvfb on PATH (install the xvfb package, or run under xvfb-run -a)";
        return;
    }
    Start(program);
}

void XvfbDisplay::Start(const std::string& program) {
    int fds[2];
    if (::pipe(fds) != 0) {
        reason_ = "cannot make a pipe for Xvfb";
        return;
    }
    // Everything the child needs is made before the fork: after it only exec-safe calls.
    const std::string fd = std::to_string(fds[1]);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come, so the changed
        // parent pid ends the child here.
        if (::getppid() != parent) ::_exit(1);
        ::close(fds[0]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24",
                "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        reason_ = "cannot start Xvfb";
        return;
    }
    // Xvfb writes the display number it took, then a newline, once it accepts clients.
    std::string number;
    // The 15 seconds apply to each byte. A child that exits early ends the loop through end of
    // file, since the parent closed its write end.
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        // The child is already reaped, so the destructor must not signal its pid.
        pid_ = -1;
        reason_ = "Xvfb did not start";
        return;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    std::cout << "window tests: started Xvfb on :" << number << "\n";
}

XvfbDisplay::~XvfbDisplay() {
    // kill with -1 would signal every process this user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace frontend_test
