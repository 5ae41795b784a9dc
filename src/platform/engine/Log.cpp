#include "platform/engine/Log.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>

namespace engine {

void Fatal(const std::string& message) {
    spdlog::critical("{}", message);
    std::fprintf(stderr, "fatal: %s\n", message.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace engine
