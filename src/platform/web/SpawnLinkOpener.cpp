#include "platform/web/SpawnLinkOpener.h"

#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace web {

bool SpawnLinkOpener::Open(const std::string& url) {
    if (!engine::Application::IsWebLink(url)) {
        spdlog::warn("link opener: refusing '{}'", url);
        return false;
    }
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        spdlog::error("link opener: cannot start {}: {}", program, std::strerror(rc));
        return false;
    }
    // The opener returns at once after handing the link over; reap it so no zombie stays.
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace web
