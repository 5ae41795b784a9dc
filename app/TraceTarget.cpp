#include "TraceTarget.h"

#include <system_error>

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
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    fs::path resolved = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : resolved;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

bool InsideFolder(const fs::path& path, const fs::path& folder) {
    return IsInside(Resolve(path), Resolve(folder));
}

std::string TraceTargetProblem(const fs::path& trace, const fs::path& dataDir) {
    const fs::path target = Resolve(trace);
    const fs::path data = Resolve(dataDir);
    if (IsInside(target, data)) {
        return "refusing to write the trace " + trace.string() + " inside the data folder " +
               data.string();
    }
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status)) return "the trace " + trace.string() + " is a folder";
    if (!fs::is_regular_file(status)) return {};
    if (fs::file_size(target, ec) == 0 && !ec) return {};
    std::string why;
    if (!engine::Trace::LooksLikeTrace(target, why)) {
        return "refusing to overwrite " + trace.string() + ", which is not a trace (" + why + ")";
    }
    return {};
}

}  // namespace app
