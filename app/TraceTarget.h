#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace app {

// Whether `path` lies inside `folder`, once both are resolved (symbolic links and "..").
bool InsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// What a run writes besides the data folder: the trace, the replay file, the screenshot.
struct OutputFile {
    const char* name;  // "the trace": begins the messages
    const char* kind;  // "a trace": what an existing file there must be to be replaced
    // Whether an existing, non-empty regular file is of this kind; `why` may say what it is not.
    std::function<bool(const std::filesystem::path&, std::string& why)> isOfKind;
};

// Why `output` must not be written to `path`, or empty when it may. Every output file truncates
// or replaces what is there, so it is refused
// - inside the data folder (the store lives there), however the path is spelt: paths are
//   compared once resolved, so neither a symbolic link nor ".." gets around the check;
// - in a folder that does not exist (unless it is one the run makes on the way to the data
//   folder), so a command line refused for it leaves nothing behind;
// - over anything that is not a regular file (a folder, a FIFO, a device, a socket);
// - over a regular, non-empty file that is not of its kind.
// It is checked before anything is written.
std::string OutputTargetProblem(const std::filesystem::path& path,
                                const std::filesystem::path& dataDir, const OutputFile& output);

// The trace: a new, empty or earlier trace file.
std::string TraceTargetProblem(const std::filesystem::path& trace,
                               const std::filesystem::path& dataDir);

// The screenshot: a new or empty file, or a PNG picture (it is replaced by the new one).
std::string ScreenshotTargetProblem(const std::filesystem::path& screenshot,
                                    const std::filesystem::path& dataDir);

}  // namespace app
