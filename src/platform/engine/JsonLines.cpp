#include "platform/engine/JsonLines.h"

#include "platform/engine/LogText.h"

namespace engine {

namespace {

template <typename Json>
std::string Line(const Json& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

// The bytes of the broken UTF-8 sequence `text` starts with that one replacement character
// stands for: the lead byte and the continuation bytes that still fitted it.
std::size_t BrokenSequence(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    std::size_t fitted = 1;
    while (fitted < length && fitted < text.size()) {
        const unsigned char next = byte(fitted);
        const bool fits = fitted == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
        if (!fits) break;
        ++fitted;
    }
    return fitted;
}

}  // namespace

std::string JsonLine(const nlohmann::json& object) { return Line(object); }

std::string JsonLine(const nlohmann::ordered_json& object) { return Line(object); }

std::size_t JsonStringInto(std::string_view text, char* out, std::size_t capacity) {
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::size_t size = 0;
    out[size++] = '"';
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
        } else if (const std::size_t length = Utf8Length(text); length == 0) {
            piece = kReplacement;
            consumed = BrokenSequence(text);
        } else {
            piece = text.substr(0, length);
            consumed = length;
        }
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
