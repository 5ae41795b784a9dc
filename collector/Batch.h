#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace collector {

// What a batch may hold: the device sends at most 50 events and 64 KiB at a time.
inline constexpr std::size_t kMaxBatchEvents = 50;
inline constexpr std::size_t kMaxBatchBytes = 64 * 1024;

// A batch that passed every check: its events in the order they came, each with only the known
// members, of the known types and within their bounds.
struct CheckedBatch {
    nlohmann::json events = nlohmann::json::array();
};

// Reads and checks one batch, {"events": [event, ...]}; an event is
//   {"id": 32 lower-case hex digits, "name": text, "params": {text: text}, "version": text,
//    "day": "YYYY-MM-DD", and, each optional, "platform": text, "ts": milliseconds since 1970,
//    "session": counter, "seq": counter, "breadcrumbs": [text] (only a "crash" has them)}.
// Anything else refuses the whole batch; `error` says what and where.
std::optional<CheckedBatch> CheckBatch(std::string_view body, std::string& error);

}  // namespace collector
