/*
 * Checks UTF-8 one character at a time, and builds on that to make text fit for a log line; it
 * also words byte counts for messages. ReadUtf8 holds the encoding rules, and LoggableText steps
 * through its input by the lengths it gives.
 */
#include "platform/engine/LogText.h"

#include <cstdio>
#include <iterator>

namespace engine {

Utf8Start ReadUtf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {1, 1};
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only begin overlong two-byte forms, so valid leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 a second byte below A0 would be overlong; after ED one above 9F would be a
        // surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 a second byte below 90 would be overlong; after F4 one above 8F would pass
        // U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 1};
    }
    std::size_t fitted = 1;
    while (fitted < length && fitted < text.size()) {
        const unsigned char next = byte(fitted);
        // Only the second byte has a narrowed range; later ones may be anything from 80 to BF.
        if (fitted == 1 ? next < low || next > high : next < 0x80 || next > 0xBF) break;
        ++fitted;
    }
    // E2 82 at the end of the text gives {0, 2}: no character, but two bytes that began one.
    return {fitted == length ? length : 0, fitted};
}

std::size_t Utf8Length(std::string_view text) { return ReadUtf8(text).length; }

std::string LoggableText(std::string_view text) {
    constexpr std::size_t kShown = 300;
    std::string shown;
    std::size_t at = 0;
    // The limit counts bytes read, not written: an escaped byte takes four characters, and a
    // character starting at byte 299 is still copied whole.
    while (at < text.size() && at < kShown) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8Length(text.substr(at));
        if (length == 0 || byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
            ++at;
            continue;
        }
        shown.append(text.substr(at, length));
        at += length;
    }
    if (at < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

std::string SizeText(std::uintmax_t bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    // A whole value drops its decimal: 262144 bytes give "256 KiB", while 1536 give "1.5 KiB".
    if (value == static_cast<double>(static_cast<std::uintmax_t>(value))) {
        std::snprintf(text, sizeof text, "%.0f %s", value, kUnits[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    }
    return text;
}

}  // namespace engine
