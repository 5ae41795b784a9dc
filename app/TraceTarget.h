#pragma once

#include <filesystem>
#include <string>

namespace app {

// Why the trace must not be written to `trace`, or empty when it may. Opening a trace truncates
// the file, so it is refused inside the data folder (the store lives there) and over an existing
// file that is neither empty nor a trace. Paths are compared once resolved, so neither a symbolic
// link nor ".." gets around the check. Devices and pipes (/dev/stdout) are not read.
// Whether `path` lies inside `folder`, once both are resolved (symbolic links and "..").
bool InsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

std::string TraceTargetProblem(const std::filesystem::path& trace,
                               const std::filesystem::path& dataDir);

}  // namespace app
