#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace replay_test {

// The lines of a trace file that a replay must give again: every line but its real-time field,
// without the autoplay player's own notes (a replay has no player: it feeds back the input the
// player gave) and, for a window run, without the front end's log lines (a replay has no window).
std::vector<nlohmann::json> ReplayableLines(const std::filesystem::path& trace);

// Empty when the two traces are the same; otherwise the first line that differs, side by side.
std::string FirstDifference(const std::vector<nlohmann::json>& recorded,
                            const std::vector<nlohmann::json>& replayed);

// The shipped settings file with some keys changed, written to `file`.
void WriteSettings(const std::filesystem::path& file, const nlohmann::json& changes);

}  // namespace replay_test
