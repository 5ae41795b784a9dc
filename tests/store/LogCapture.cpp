/*
 * Swaps spdlog's default logger for one that writes into a ring of the last 256 messages, which
 * HasLine searches. The destructor puts the earlier logger back, so nested captures must end in
 * reverse order.
 */
#include "LogCapture.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string>

namespace store_test {

LogCapture::LogCapture()
    : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256)),
      previous_(spdlog::default_logger()) {
    spdlog::set_default_logger(std::make_shared<spdlog::logger>("store-test", sink_));
}

LogCapture::~LogCapture() { spdlog::set_default_logger(previous_); }

bool LogCapture::HasLine(spdlog::level::level_enum level,
                         std::initializer_list<std::string_view> parts) const {
    for (const auto& message : sink_->last_raw()) {
        const std::string text(message.payload.data(), message.payload.size());
        const bool hasAll = std::all_of(parts.begin(), parts.end(), [&](std::string_view part) {
            return text.find(part) != std::string::npos;
        });
        // With no parts, all_of is true, so any line of the level matches.
        if (message.level == level && hasAll) {
            return true;
        }
    }
    return false;
}

}  // namespace store_test
