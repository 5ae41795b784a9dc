/*
 * Writes JSON values as single lines, escapes one string into a caller's buffer, and parses text
 * into a document with failures returned as a message instead of thrown. Both line writers share
 * one template, so plain and ordered objects come out in the same format. The buffer writer does
 * the library's escaping by hand, relying on ReadUtf8 to tell where a character or a broken run
 * ends.
 */
#include "platform/engine/JsonLines.h"

#include "platform/engine/LogText.h"

namespace engine {

namespace {

template <typename Json>
std::string Line(const Json& object) {
    // Indent -1 keeps the object on one line, and the replace handler stops dump from throwing on
    // invalid UTF-8.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

}  // namespace

std::string JsonLine(const nlohmann::json& object) { return Line(object); }

std::string JsonLine(const nlohmann::ordered_json& object) { return Line(object); }

std::size_t JsonStringInto(std::string_view text, char* out, std::size_t capacity) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t size = 0;
    out[size++] = '"';
    // With a capacity of 2 the opening quote already fills this room, so any text comes out as an
    // empty pair of quotes.
    const std::size_t room = capacity - 1;  // the closing quote always fits
    while (!text.empty()) {
        char escaped[6] = {'\\', 'u', '0', '0', 0, 0};
        std::string_view piece;
        std::size_t consumed = 1;
        const auto c = static_cast<unsigned char>(text[0]);
        const char shortEscape = c == '"'    ? '"'
                                 : c == '\\' ? '\\'
                                 : c == '\b' ? 'b'
                                 : c == '\f' ? 'f'
                                 : c == '\n' ? 'n'
                                 : c == '\r' ? 'r'
                                 : c == '\t' ? 't'
                                             : '\0';
        if (shortEscape != '\0') {
            escaped[1] = shortEscape;
            piece = {escaped, 2};
        } else if (c < 0x20) {
            escaped[4] = kHex[c >> 4];
            escaped[5] = kHex[c & 0xF];
            piece = {escaped, 6};
        } else if (const Utf8Start character = ReadUtf8(text); character.length == 0) {
            piece = kReplacement;
            // For the bytes E2 82 followed by 'A', fitted is 2: both become one replacement
            // character and reading goes on at 'A'.
            consumed = character.fitted;
        } else {
            piece = text.substr(0, character.length);
            consumed = character.length;
        }
        // A piece goes in whole or not at all, so a cut never splits an escape or a character.
        if (size + piece.size() > room) break;
        for (const char p : piece) out[size++] = p;
        text.remove_prefix(consumed);
    }
    out[size++] = '"';
    return size;
}

Problem ParseJson(std::string_view text, nlohmann::json& document) {
    try {
        document = nlohmann::json::parse(text);
        return {};
    } catch (const nlohmann::json::exception& e) {
        // What follows the "[json.exception.parse_error.101] " the library puts first.
        const std::string what = e.what();
        const auto bracket = what.find("] ");
        return Problem("is not JSON: " + LoggableText(bracket == std::string::npos
                                                          ? what
                                                          : what.substr(bracket + 2)));
    }
}

}  // namespace engine
