/*
 * Handles the application requests that need more than a setter: opening web links, passing focus
 * changes on to listeners, and giving the local date and time. Link openings and focus changes are
 * written to the shared trace before they are acted on.
 */
#include "platform/engine/Application.h"

#include <spdlog/spdlog.h>

#include <ctime>

#include "platform/engine/Trace.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/WebLink.h"

namespace engine {

bool Application::IsWebLink(const std::string& url) { return !WebLinkProblem(url); }

void Application::SetFocused(bool on) {
    // Setting the same value again stops here; focus starts out on, so a first call with true
    // traces nothing and calls nobody.
    if (on == focused_) return;
    focused_ = on;
    trace_.Write("focus", {{"on", on}});
    // A listener may add or remove listeners: tell the ones there now, from a copy.
    const auto listeners = focusListeners_;
    for (const auto& [id, listener] : listeners) listener(on);
}

Application::FocusListenerId Application::AddFocusListener(std::function<void(bool)> listener) {
    focusListeners_.emplace_back(nextFocusListener_, std::move(listener));
    return nextFocusListener_++;
}

void Application::RemoveFocusListener(FocusListenerId id) {
    std::erase_if(focusListeners_, [id](const auto& entry) { return entry.first == id; });
}

bool Application::OpenURL(const std::string& url) {
    if (const Problem problem = WebLinkProblem(url)) {
        spdlog::warn("refusing to open link '{}': {}", LoggableLink(url), problem.why());
        return false;
    }
    trace_.Write("link", {{"url", url}});
    // Without an opener the link is already in the trace, yet the caller gets false.
    if (!opener_) {
        spdlog::info("no link opener; link not opened: {}", url);
        return false;
    }
    return opener_->Open(url);
}

LocalDateTime Application::Now() const {
    if (clock_) return clock_();
    std::time_t now = std::chrono::system_clock::to_time_t(WallClock::Now());
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0: 127 and 0 become 2027 and 1.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace engine
