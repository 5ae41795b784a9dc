#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace services_tests {

// Every line of a JSON-lines file, parsed; a line that is not JSON fails the test.
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& path);
// The text under `key` of each line that has it.
std::vector<std::string> FieldOfLines(const std::filesystem::path& path, const std::string& key);

}  // namespace services_tests
