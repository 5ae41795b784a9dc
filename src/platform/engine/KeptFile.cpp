/*
 * Reads and writes small files whole, and words what went wrong for a message. WriteWhole builds
 * the new text under a temporary name and renames it into place, while ReadCapped checks the
 * opened file's kind and size before it reads. NotARegularFile and ReadCapped share KindOf for
 * their wording, and SizeText supplies the sizes. MoveAside gives an unusable file another name
 * instead of deleting it.
 */
#include "platform/engine/KeptFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/engine/JsonLines.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

}  // namespace

// The length of the UTF-8 character `text` starts with, or 0 when it starts with no valid one.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // These bound the second byte, whose range depends on the lead byte; later bytes may be
    // anything from 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong form, so E0 needs A0 or more next. ED followed by A0 would
        // begin a surrogate, and F4 followed by 90 would pass U+10FFFF.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

std::string LoggableText(std::string_view text) {
    constexpr std::size_t kShown = 300;
    std::string shown;
    std::size_t at = 0;
    // The cap counts bytes of input and is checked before each character: one that starts at byte
    // 299 is still shown whole, and escapes can make the result longer than 300.
    while (at < text.size() && at < kShown) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8Length(text.substr(at));
        if (length == 0 || byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
            // Only one byte is skipped, so a valid character right after a bad byte is still
            // recognised.
            ++at;
            continue;
        }
        shown.append(text.substr(at, length));
        at += length;
    }
    if (at < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

bool WriteWhole(const fs::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    // A failure here is not reported by itself; if the folder is lacking, the open below fails and
    // gives the reason.
    fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".tmp";
    // A leftover of an earlier run, or a link someone planted: gone before the file is made anew.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) {
        error = "cannot remove " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    int writeError = 0;
    if (!WriteAll(fd, text, written, writeError)) {
        error = "cannot write " + temp.string() + ": " + std::strerror(writeError);
        ::close(fd);
        fs::remove(temp, ec);
        return false;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot sync " + temp.string() + ": " + std::strerror(errno);
        fs::remove(temp, ec);
        return false;
    }
    // The rename comes after the sync: the other way round, a crash could leave the new name on a
    // file whose text never reached the disk.
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        error =
            "cannot rename " + temp.string() + " to " + file.string() + ": " + std::strerror(errno);
        fs::remove(temp, ec);
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. The new text is already in
    // place, so a failure here does not change the result.
    if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::string JsonParseProblem(const nlohmann::json::exception& e) {
    const std::string what = e.what();
    // The library puts its exception name and number in brackets before the message; this cuts
    // them off, and text without a bracket is returned unchanged.
    const auto bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

std::string SizeText(std::uintmax_t bytes) {
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    // Stops at the last unit, so larger sizes stay in TiB. 1536 bytes is divided once and gives
    // "1.5 KiB".
    while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    // Whole values drop the decimal: 262144 bytes gives "256 KiB", not "256.0 KiB".
    if (value == static_cast<double>(static_cast<std::uintmax_t>(value))) {
        std::snprintf(text, sizeof text, "%.0f %s", value, kUnits[unit]);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    }
    return text;
}

fs::path MoveAside(const fs::path& file, std::error_code& ec) {
    // The link itself is examined, not its target, so a link to a folder counts as a non-folder,
    // just as rename treats it.
    const bool folder = fs::is_directory(fs::symlink_status(file, ec));
    fs::path aside = file.string() + ".unreadable";
    for (int n = 2; n < 100; ++n) {
        const fs::file_status there = fs::symlink_status(aside, ec);
        // A name will do when it is free, or when neither side is a folder, since rename then
        // replaces what is there.
        if (!fs::exists(there) || (!folder && !fs::is_directory(there))) break;
        aside = file.string() + ".unreadable-" + std::to_string(n);
    }
    fs::rename(file, aside, ec);
    return ec ? fs::path() : aside;
}

std::string NotARegularFile(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // absent (or a dangling link): made anew
    return S_ISREG(st.st_mode) ? std::string() : KindOf(st.st_mode);
}

ReadOutcome ReadCapped(const fs::path& file, std::size_t maxBytes, std::string& text,
                       std::string& problem) {
    text.clear();
    problem.clear();
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message could change errno before it is compared
        // below.
        const int error = errno;
        problem = std::string("cannot be read: ") + std::strerror(error);
        return error == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
    }
    // Each refusal closes the descriptor and empties `text`, so a caller never gets part of a
    // file. Messages that use errno are built before this runs, so close cannot alter them.
    const auto refuse = [&](std::string why, ReadOutcome outcome) {
        ::close(fd);
        text.clear();
        problem = std::move(why);
        return outcome;
    };
    const std::string over = ", over the cap of " + SizeText(maxBytes) + " for this file";
    struct stat st {};
    // Asking the open descriptor rather than the path means the file that was checked is the one
    // that is read.
    if (::fstat(fd, &st) != 0) {
        return refuse(std::string("cannot be read: ") + std::strerror(errno),
                      ReadOutcome::Unreadable);
    }
    if (!S_ISREG(st.st_mode)) {
        return refuse("is " + KindOf(st.st_mode) + ", not a regular file", ReadOutcome::Refused);
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        return refuse("is " + SizeText(static_cast<std::uintmax_t>(st.st_size)) + over,
                      ReadOutcome::Refused);
    }
    // The file may grow while it is read: one byte past the cap tells.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        // A 10-byte file gets an 11-byte buffer: if it has not grown, one byte stays free and the
        // next read returns 0. A full buffer means growth, so it doubles, up to maxBytes + 1.
        if (got == text.size()) {
            if (text.size() > maxBytes)
                return refuse("grew past the cap" + over, ReadOutcome::Refused);
            text.resize(std::min(maxBytes + 1, text.size() * 2));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            return refuse(std::string("cannot be read: ") + std::strerror(errno),
                          ReadOutcome::Unreadable);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got > maxBytes) {
        text.clear();
        problem = "grew past the cap" + over;
        return ReadOutcome::Refused;
    }
    text.resize(got);
    return ReadOutcome::Read;
}

}  // namespace engine
