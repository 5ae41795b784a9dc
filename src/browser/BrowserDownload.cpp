/*
 * Hands text to the page's Module.pcDownload hook under a file name, returning a phrase on success
 * or nullopt and a message on failure.
 */
#include "browser/BrowserDownload.h"

#include <emscripten.h>

namespace browser {

namespace {
// clang-format off
EM_JS(int, pc_download, (const char* name, const char* text), {
    if (!Module.pcDownload) return 0;
    return Module.pcDownload(UTF8ToString(name), UTF8ToString(text)) ? 1 : 0;
});
// clang-format on
}  // namespace

std::optional<std::string> BrowserDownload::Save(const std::string& stem,
                                                 const std::string& extension,
                                                 const std::string& contents,
                                                 std::string& problem) {
    // No dot is added, so the extension brings its own: "log" and ".txt" give "log.txt".
    const std::string name = stem + extension;
    // Zero means the hook is absent or returned a falsy value; UTF8ToString stops at the first
    // NUL, so contents must be plain text.
    if (!pc_download(name.c_str(), contents.c_str())) {
        problem = "the page could not offer the download";
        return std::nullopt;
    }
    return "a download named " + name;
}

}  // namespace browser
