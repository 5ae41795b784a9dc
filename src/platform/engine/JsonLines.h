#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/engine/Problem.h"

namespace engine {

// The one way a JSON-lines file (the trace, the replay, the analytics and crash-log files) is
// written: each object compact on a line of its own, text that is not valid UTF-8 written with
// replacement characters (one for each broken sequence) rather than lost.
std::string JsonLine(const nlohmann::json& object);
// The same for an object whose fields keep the order they were made in.
std::string JsonLine(const nlohmann::ordered_json& object);

// Writes `text` as a JSON string (quotes included) into `out`, which holds `capacity` >= 2 bytes,
// and returns its size: byte for byte what JsonLine writes for that string, cut at a character
// boundary when it does not fit. It allocates nothing, so the crash handlers' reports, written
// from a signal handler, are made of it.
std::size_t JsonStringInto(std::string_view text, char* out, std::size_t capacity);

// Reads `text` as one JSON document. The problem follows the name of what was read: "is not
// JSON: " and the parser's own words, made safe for a log line ("parse error at line 1, column
// 2: ...", "number overflow parsing '1e400'").
Problem ParseJson(std::string_view text, nlohmann::json& document);

}  // namespace engine
