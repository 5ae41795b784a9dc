#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Writes `text` to `file` through a temporary file beside it that is synced and then renamed, so
// the file holds either the old or the new text, whole. False, with the reason in `error`, when
// any step fails; the old file is then left as it was.
bool WriteWhole(const std::filesystem::path& file, const std::string& text, std::string& error);

// The parser's own words for what is wrong with a document: where its syntax broke ("parse error
// at line 1, column 2: ..."), or which number is out of range ("number overflow parsing '1e400'").
std::string JsonParseProblem(const nlohmann::json::exception& e);

}  // namespace engine
