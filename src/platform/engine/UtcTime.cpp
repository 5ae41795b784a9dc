/*
 * Turns a calendar moment into fixed-width UTC text and back, dropping fractions of a second on
 * the way out and refusing text of any other shape on the way in.
 */
#include "platform/engine/UtcTime.h"

#include <cstdio>
#include <ctime>

namespace engine {

std::string UtcText(WallClock::TimePoint when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, size);
}

std::optional<WallClock::TimePoint> ParseUtcText(std::string_view text) {
    if (text.size() != 20) return std::nullopt;
    const std::string copy(text);
    std::tm utc{};
    char zone = 0;
    int consumed = 0;
    // The widths in the pattern are upper limits, so the count from %n must also show that all 20
    // characters were used.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &utc.tm_year, &utc.tm_mon,
                    &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &zone, &consumed) != 7 ||
        zone != 'Z' || consumed != 20) {
        return std::nullopt;
    }
    if (utc.tm_mon < 1 || utc.tm_mon > 12 || utc.tm_mday < 1 || utc.tm_mday > 31 ||
        utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60 || utc.tm_year < 1970) {
        return std::nullopt;
    }
    // std::tm counts years from 1900 and months from zero: January 2027 becomes 127 and 0.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    const std::time_t seconds = timegm(&utc);
    if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(seconds);
}

}  // namespace engine
