/*
 * Reports a fatal message and ends the process, and can move the log to stderr.
 */
#include "platform/engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace engine {

void Fatal(const std::string& message) {
    spdlog::critical("{}", message);
    // abort runs no destructors or exit handlers, so lines still buffered would be lost without
    // this flush.
    spdlog::default_logger()->flush();
    WriteToStderr("fatal", message);
    std::abort();
}

void WriteToStderr(const char* what, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", what, message.c_str());
    std::fflush(stderr);
}

void SendLogToStderr() {
    auto logger = std::make_shared<spdlog::logger>(
        "", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    // A new logger starts at spdlog's own default level, so the level in force is carried over.
    logger->set_level(spdlog::default_logger()->level());
    spdlog::set_default_logger(std::move(logger));
}

}  // namespace engine
