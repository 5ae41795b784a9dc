#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// The one way a JSON-lines file (the trace, the analytics and crash-log files) is written: each
// object compact on a line of its own, text that is not valid UTF-8 written with replacement
// characters rather than lost. The crash handlers' signal-safe writer is the one exception.
std::string JsonLine(const nlohmann::json& object);

// Writes all of `text` to the file descriptor, again after an interrupted write. False when a write
// fails: `written` says how much went, `error` is the errno (0 when a write took nothing). It
// allocates nothing, so the crash log's signal handlers use it too.
bool WriteAll(int fd, std::string_view text, std::size_t& written, int& error);

}  // namespace engine
