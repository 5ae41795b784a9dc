/*
 * Locates the shipped files from the running program's own path, not the working directory, or
 * uses a fixed folder under Emscripten.
 */
#include "platform/engine/ShippedFiles.h"

#include <system_error>

namespace engine {

std::filesystem::path ShippedFolder() {
#ifdef __EMSCRIPTEN__
    return "/assets";
#endif
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (exe.parent_path() / ".." / "share" / "pocket-clinic").lexically_normal();
}

}  // namespace engine
