/*
 * Formats JSON objects as single lines and writes text to a descriptor in full, however many write
 * calls that takes.
 */
#include "platform/engine/JsonLines.h"

#include <unistd.h>

#include <cerrno>

namespace engine {

std::string JsonLine(const nlohmann::json& object) {
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

bool WriteAll(int fd, std::string_view text, std::size_t& written, int& error) {
    written = 0;
    while (written < text.size()) {
        // A write may take only part: if 4 of 10 bytes went, the next call starts at byte 4 with 6
        // left.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : 0;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace engine
