#include "browser/BrowserLinkOpener.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include "platform/engine/WebLink.h"

namespace browser {

namespace {
// clang-format off
EM_JS(int, pc_open_tab, (const char* url), {
    const link = UTF8ToString(url);
    if (Module.pcOpenLink) return Module.pcOpenLink(link) ? 1 : 0;
    const tab = window.open(link, "_blank", "noopener,noreferrer");
    // With noopener the browser hands back no window, even when the tab opened.
    return 1;
});
// clang-format on
}  // namespace

bool BrowserLinkOpener::Open(const std::string& url) {
    if (const engine::Problem problem = engine::WebLinkProblem(url)) {
        spdlog::warn("link opener: refusing '{}': {}", engine::LoggableLink(url), problem.why());
        return false;
    }
    if (!pc_open_tab(url.c_str())) {
        spdlog::error("link opener: the browser opened no tab for '{}'", engine::LoggableLink(url));
        return false;
    }
    spdlog::info("link opener: opened '{}' in a new tab", engine::LoggableLink(url));
    return true;
}

}  // namespace browser
