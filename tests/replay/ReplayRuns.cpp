/*
 * Turns trace files into lists of JSON values that can be compared, and prepares the settings a
 * run starts with. A test passes the recorded and the replayed trace through the same filter, then
 * compares the two lists in order.
 */
#include "ReplayRuns.h"

#include <fstream>
#include <sstream>

#include "cli/Program.h"
#include "platform/engine/ShippedFiles.h"

namespace replay_test {
namespace fs = std::filesystem;

std::vector<nlohmann::json> ReplayableLines(const fs::path& trace) {
    std::istringstream text(cli_test::ReadFile(trace));
    std::vector<nlohmann::json> lines;
    std::string line;
    while (std::getline(text, line)) {
        // A line that is not whole JSON throws here, so a damaged trace fails the test instead of
        // being skipped.
        nlohmann::json value = nlohmann::json::parse(line);
        if (value["ev"] == "autoplay") continue;
        if (value["ev"] == "log" && value.value("text", "").starts_with("front end:")) continue;
        // The closing line of a run without an autoplay is the run's own, as the autoplay's are.
        if (value["ev"] == "log" && value.value("text", "").starts_with("headless run ended"))
            continue;
        value.erase("rt");
        lines.push_back(std::move(value));
    }
    return lines;
}

std::string FirstDifference(const std::vector<nlohmann::json>& recorded,
                            const std::vector<nlohmann::json>& replayed) {
    const std::size_t common = std::min(recorded.size(), replayed.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (recorded[i] != replayed[i]) {
            // The number counts the lines kept by the filter, from 1, so it can be lower than the
            // line's place in the file.
            return "line " + std::to_string(i + 1) + ": recorded " + recorded[i].dump() +
                   ", replayed " + replayed[i].dump();
        }
    }
    if (recorded.size() == replayed.size()) return {};
    return "the recorded trace has " + std::to_string(recorded.size()) + " lines, the replay " +
           std::to_string(replayed.size()) + "; the first extra: " +
           (recorded.size() > common ? recorded[common] : replayed[common]).dump();
}

void WriteSettings(const fs::path& file, const nlohmann::json& changes) {
    nlohmann::json settings =
        nlohmann::json::parse(cli_test::ReadFile(engine::ShippedFolder() / "settings.json"));
    // Nested objects are merged key by key, so changing one inner value keeps its neighbours; a
    // null removes its key.
    settings.merge_patch(changes);
    cli_test::WriteFile(file, settings.dump(2));
}

}  // namespace replay_test
