#pragma once

#include <string>

namespace engine {

// A broken scene asset must stop loudly: logs the message as critical, flushes the log and the
// trace, writes it to stderr as its last words, and aborts.
[[noreturn]] void Fatal(const std::string& message);

// Every log line goes through spdlog. This is the one way around it, for the two places where the
// log cannot be used: a line about the log's own sink, written from inside it, and a fatal
// message's last words, which must reach stderr even where the log goes elsewhere. Writes
// "<what>: <message>" and a new line to stderr and flushes it.
void WriteToStderr(const char* what, const std::string& message);

// Sends the process's log lines to stderr, so a program's own output on stdout can be told apart
// from its log. Call before anything else adds a sink to the log (the trace does).
void SendLogToStderr();

}  // namespace engine
