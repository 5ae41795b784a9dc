#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Writes `text` to `file` through a temporary file beside it that is synced and then renamed, so
// the file holds either the old or the new text, whole. False, with the reason in `error`, when
// any step fails; the old file is then left as it was.
bool WriteWhole(const std::filesystem::path& file, const std::string& text, std::string& error);

// The parser's own words for where a document went wrong: "parse error at line 1, column 2: ...".
std::string JsonParseProblem(const nlohmann::json::parse_error& e);

}  // namespace engine
