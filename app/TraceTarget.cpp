/*
 * Decides whether an output file may be written to a path, answering with a refusal message or an
 * empty string. OutputTargetProblem does the work: it resolves the path and the data folder, then
 * tests location, file type, parent folder and existing contents, and the first failure ends the
 * check. The trace and screenshot functions only supply the wording and a test for the existing
 * contents. Nothing here creates or changes a file, so the answer describes the disk at the time
 * of the call.
 */
#include "TraceTarget.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/engine/FileRead.h"
#include "platform/engine/Trace.h"

namespace app {
namespace fs = std::filesystem;
namespace {

// The absolute path with every symbolic link followed, also a last one that points at a file
// not created yet.
fs::path Resolve(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    // weakly_canonical alone would leave a last link whose target is missing unfollowed, so links
    // at the end of the path are followed by hand. The limit of 40 ends a loop of links.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        // A relative link target counts from the folder holding the link: /a/link to ../b/t
        // becomes /a/../b/t.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    fs::path resolved = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : resolved;
}

// Purely lexical, so both paths must already be resolved. /d/x against /d gives "x" and /d itself
// gives ".", both inside; /e gives "../e", outside.
bool IsInside(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// Why the folder the file goes in cannot take it; empty if it can. A folder that does not exist
// yet will do only if the run makes it anyway, on the way to the data folder (`data`, resolved).
std::string FolderProblem(const fs::path& target, const fs::path& data) {
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status)) {
        // With data in /a/b/data, a missing /a/b passes, since creating the data folder creates it
        // too.
        if (IsInside(data, folder)) return {};
        return "its folder " + folder.string() + " does not exist";
    }
    if (!fs::is_directory(status)) return "its folder " + folder.string() + " is not a folder";
    // Creating a file in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return "its folder " + folder.string() + " cannot be written: " + std::strerror(errno);
    }
    return {};
}

bool LooksLikePng(const fs::path& file, std::string& why) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    std::string start;
    const engine::Problem problem = engine::ReadPieces(file, [&](std::string_view piece) {
        // Pieces can be of any length: after one of 5 bytes, only 3 are taken from the next, so
        // `start` never passes 8.
        start.append(piece.substr(0, 8 - start.size()));
        return start.size() < 8;
    });
    if (!problem && start == std::string_view(kSignature, 8)) return true;
    why = "it does not start as a PNG picture does";
    return false;
}

}  // namespace

bool InsideFolder(const fs::path& path, const fs::path& folder) {
    return IsInside(Resolve(path), Resolve(folder));
}

std::string OutputTargetProblem(const fs::path& path, const fs::path& dataDir,
                                const OutputFile& output) {
    const std::string name = std::string(output.name) + " " + path.string();
    const fs::path target = Resolve(path);
    const fs::path data = Resolve(dataDir);
    if (IsInside(target, data)) {
        return "refusing to write " + name + " inside the data folder " + data.string();
    }
    // Comes before isOfKind, which may open the file: opening a FIFO can block.
    if (const std::string kind = engine::NotARegularFile(target); !kind.empty()) {
        return "refusing to write " + name + ": it is " + kind + ", not a regular file";
    }
    if (std::string problem = FolderProblem(target, data); !problem.empty()) {
        return "cannot write " + name + ": " + problem;
    }
    std::error_code ec;
    // A missing or empty target has no contents to lose, so isOfKind is not asked.
    if (!fs::is_regular_file(target, ec) || (fs::file_size(target, ec) == 0 && !ec)) return {};
    std::string why;
    if (!output.isOfKind(target, why)) {
        return "refusing to overwrite " + path.string() + ", which is not " + output.kind +
               (why.empty() ? "" : " (" + why + ")");
    }
    return {};
}

std::string TraceTargetProblem(const fs::path& trace, const fs::path& dataDir) {
    return OutputTargetProblem(trace, dataDir,
                               {"the trace", "a trace", [](const fs::path& file, std::string& why) {
                                    return engine::Trace::LooksLikeTrace(file, why);
                                }});
}

std::string ScreenshotTargetProblem(const fs::path& screenshot, const fs::path& dataDir) {
    return OutputTargetProblem(screenshot, dataDir,
                               {"the screenshot", "a PNG picture", LooksLikePng});
}

}  // namespace app
