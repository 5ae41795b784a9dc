#include "platform/analytics/JsonLinesFile.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/engine/FileWrite.h"
#include "platform/engine/JsonLines.h"

namespace analytics {
namespace {

// Opens `path` for appending (and for reading back its last line), neither following a symbolic
// link nor waiting for a FIFO's reader, and makes sure it is a regular file; -1 with the reason
// otherwise.
int OpenForAppending(const std::filesystem::path& path, std::string& why) {
    const int fd = ::open(path.c_str(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = errno == ELOOP ? "it is a symbolic link, which is not followed"
                             : std::string(std::strerror(errno));
        // A FIFO with no reader answers ENXIO: it is no file either.
        if (errno == ENXIO) why = "it is a FIFO, not a regular file";
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISFIFO(st.st_mode)  ? "it is a FIFO, not a regular file"
              : S_ISDIR(st.st_mode) ? "it is a folder, not a regular file"
              : S_ISCHR(st.st_mode) ? "it is a character device, not a regular file"
                                    : "it is not a regular file";
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

JsonLinesFile::~JsonLinesFile() { Close(); }

bool JsonLinesFile::Append(const nlohmann::json& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    return AppendLocked(line);
}

bool JsonLinesFile::TryAppend(const nlohmann::json& line) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    return lock.owns_lock() && AppendLocked(line);
}

bool JsonLinesFile::Writable(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::string why;
    const int fd = OpenForAppending(path, why);
    if (fd < 0) {
        spdlog::warn("cannot open '{}': {}; its lines are not kept", path.string(), why);
        return false;
    }
    ::close(fd);
    return true;
}

bool JsonLinesFile::AppendLocked(const nlohmann::json& line) {
    if (fd_ < 0 && !Open()) return false;
    // Text from outside (event names, parameter values) may not be valid UTF-8; it is written
    // with replacement characters rather than lost.
    const std::string text = engine::JsonLine(line);
    if (size_ > 0 && size_ + text.size() > kMaxBytes && !Rotate()) return false;
    std::size_t written = 0;
    int error = 0;
    if (!engine::WriteAll(fd_, text, written, error)) {
        const std::string why = error != 0 ? std::strerror(error) : "nothing was written";
        // Half a line is worse than none: the file goes back to where the line began.
        if (written > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
            Close();
            ReportFailure("cannot write", why + " (and the cut line cannot be taken back)");
            return false;
        }
        Close();
        ReportFailure("cannot write", why);
        return false;
    }
    size_ += text.size();
    failing_ = false;
    return true;
}

bool JsonLinesFile::Open() {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    std::string why;
    fd_ = OpenForAppending(path_, why);
    if (fd_ < 0) {
        ReportFailure("cannot open", why);
        return false;
    }
    struct stat st {};
    ::fstat(fd_, &st);
    size_ = static_cast<std::uintmax_t>(st.st_size);
    // A line an earlier run left cut short (killed, or a disk that filled up) is cut off, so the
    // next line starts a line of its own.
    std::uintmax_t end = size_;
    char buffer[4096];
    while (end > 0) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uintmax_t>(end, sizeof buffer));
        const ssize_t n = ::pread(fd_, buffer, piece, static_cast<off_t>(end - piece));
        if (n != static_cast<ssize_t>(piece)) break;
        std::size_t i = piece;
        while (i > 0 && buffer[i - 1] != '\n') --i;
        if (i > 0) {
            end = end - piece + i;
            break;
        }
        end -= piece;
    }
    if (end != size_ && ::ftruncate(fd_, static_cast<off_t>(end)) == 0) {
        spdlog::warn("'{}' ended inside a line; its last {} bytes are cut off", path_.string(),
                     size_ - end);
        size_ = end;
    }
    return true;
}

void JsonLinesFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool JsonLinesFile::Rotate() {
    Close();
    const std::filesystem::path previous = previousPath();
    // The rename replaces what is at the older name, a link included, never what a link points to.
    if (const engine::Problem problem = engine::MoveOver(path_, previous)) {
        ReportFailure("cannot rotate", "it " + problem.why());
        return false;
    }
    return Open();
}

void JsonLinesFile::ReportFailure(const char* what, const std::string& why) {
    if (failing_) return;
    failing_ = true;
    spdlog::error("{} '{}': {}; lines are dropped until it can be written", what, path_.string(),
                  why);
}

}  // namespace analytics
