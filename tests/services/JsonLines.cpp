/*
 * Reads a JSON-lines file back for tests to check, with FieldOfLines filtering what ReadJsonLines
 * parsed. A file that cannot be opened gives an empty result and no failure.
 */
#include "services/JsonLines.h"

#include <gtest/gtest.h>

#include <fstream>

namespace services_tests {

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The false turns parse exceptions off; bad text, an empty line included, gives a
        // discarded value, which is still stored so that indices match file lines.
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << path << ": not JSON: " << line;
        lines.push_back(std::move(parsed));
    }
    return lines;
}

std::vector<std::string> FieldOfLines(const std::filesystem::path& path, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& line : ReadJsonLines(path)) {
        if (line.contains(key)) out.push_back(line[key].get<std::string>());
    }
    return out;
}

}  // namespace services_tests
