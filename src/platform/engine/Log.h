#pragma once

#include <string>

namespace engine {

// A broken scene asset must stop loudly: logs the message as critical, flushes the log and the
// trace, and aborts.
[[noreturn]] void Fatal(const std::string& message);

// Sends the process's log lines to stderr, so a program's own output on stdout can be told apart
// from its log. Call before anything else adds a sink to the log (the trace does).
void SendLogToStderr();

}  // namespace engine
