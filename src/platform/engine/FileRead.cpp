/*
 * Opens a file, refuses whatever is not a regular file, and hands its bytes over whole or in
 * pieces. Both readers build an OpenFile, ask Regular() for the size and then loop on Read() until
 * it returns 0. Regular() has to come first and straight after the open: the constructor reports
 * nothing, so a failed open shows up there, through the errno it left.
 */
#include "platform/engine/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/engine/LogText.h"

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

Problem SystemRefused(int error) {
    return Problem(std::string("cannot be read: ") + std::strerror(error),
                   std::error_code(error, std::generic_category()));
}

// A descriptor that closes itself.
class OpenFile {
  public:
    // O_NONBLOCK keeps the open from waiting for a writer on a FIFO, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC closes the descriptor when the process runs
    // another program.
    explicit OpenFile(const fs::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    // Opened, and a regular file; its size in `size`.
    Problem Regular(std::uintmax_t& size) const {
        if (fd_ < 0) return SystemRefused(errno);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return SystemRefused(errno);
        if (!S_ISREG(st.st_mode))
            return Problem("is " + KindOf(st.st_mode) + ", not a regular file");
        size = static_cast<std::uintmax_t>(st.st_size);
        return {};
    }

    // Bytes read into `into` (0 at the end), or -1 with errno set.
    ssize_t Read(char* into, std::size_t bytes) const {
        for (;;) {
            const ssize_t n = ::read(fd_, into, bytes);
            // A read that a signal interrupted before it got anything is tried again, so callers
            // never see EINTR.
            if (n >= 0 || errno != EINTR) return n;
        }
    }

  private:
    int fd_;
};

}  // namespace

Problem ReadCapped(const fs::path& file, std::size_t maxBytes, std::string& text) {
    text.clear();
    const OpenFile in(file);
    std::uintmax_t size = 0;
    if (Problem problem = in.Regular(size)) return problem;
    const std::string over = ", over the cap of " + SizeText(maxBytes) + " for this file";
    if (size > maxBytes) return Problem("is " + SizeText(size) + over);
    // The file may grow while it is read: one byte past the cap tells.
    text.resize(static_cast<std::size_t>(size) + 1);
    std::size_t got = 0;
    for (;;) {
        // A full buffer does not mean the end, only a read of 0 does. A file that reports size 0
        // but has content starts with 1 byte of room, then 2, then 4, up to one past the cap. With
        // a cap of 100, a buffer filled to 101 proves the file too large.
        if (got == text.size()) {
            if (text.size() > maxBytes) {
                text.clear();
                return Problem("grew past the cap" + over);
            }
            text.resize(std::min(maxBytes + 1, text.size() * 2));
        }
        const ssize_t n = in.Read(text.data() + got, text.size() - got);
        if (n < 0) {
            const int error = errno;
            text.clear();
            return SystemRefused(error);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) {
        text.clear();
        return Problem("grew past the cap" + over);
    }
    text.resize(got);
    return {};
}

Problem ReadPieces(const fs::path& file, const std::function<bool(std::string_view)>& piece) {
    const OpenFile in(file);
    std::uintmax_t size = 0;
    if (Problem problem = in.Regular(size)) return problem;
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        const ssize_t n = in.Read(buffer.data(), buffer.size());
        if (n < 0) return SystemRefused(errno);
        // An answer of false from `piece` ends the reading as a success, just as the end of the
        // file does.
        if (n == 0 || !piece(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            return {};
        }
    }
}

std::string NotARegularFile(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // absent (or a dangling link): made anew
    return S_ISREG(st.st_mode) ? std::string() : KindOf(st.st_mode);
}

}  // namespace engine
