/*
 * Writes files whole and renames them, so that a reader finds either the old content or the new.
 * WriteWhole() fills a temporary file through WriteAll(), syncs it and only then renames it over
 * the target. SetAside() picks a free name with SetAsideName() and moves the file there with
 * MoveOver(). Failures come back as a Problem carrying the errno.
 */
#include "platform/engine/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

Problem Failed(const std::string& what, int error) {
    return Problem(what + ": " + std::strerror(error),
                   std::error_code(error, std::generic_category()));
}

// When the file was last written, in UTC, as "20270131T154500Z"; now when that cannot be read.
std::string WrittenText(const fs::path& path) {
    struct stat st {};
    // lstat reads the time of a symbolic link itself, which is also what the rename will move.
    const std::time_t seconds =
        ::lstat(path.c_str(), &st) == 0
            ? st.st_mtime
            : std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t size = std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return std::string(text, size);
}

// The status is taken without following links, so a dangling link still counts as taken.
bool Taken(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

bool WriteAll(int fd, std::string_view text, std::size_t& written, int& error) {
    written = 0;
    // A write may take only part: if 6 of 10 bytes go, the next pass offers the remaining 4 from
    // offset 6. Empty text succeeds without a write.
    while (written < text.size()) {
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

Problem WriteWhole(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.string() + ".tmp";
    // A leftover of an earlier run, or a link someone planted: gone before the file is made anew.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) {
        return Failed("cannot remove " + temp.string(), errno);
    }
    // O_EXCL makes the open fail if anything stands at the name again after the unlink.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Failed("cannot write " + temp.string(), errno);
    std::size_t written = 0;
    int writeError = 0;
    if (!WriteAll(fd, text, written, writeError)) {
        ::close(fd);
        fs::remove(temp, ec);
        return Failed("cannot write " + temp.string(), writeError);
    }
    // The data must reach the disk before the rename; otherwise a power cut could leave the new
    // name on incomplete content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        // Saved first, because removing the temporary file may change errno.
        const int error = errno;
        fs::remove(temp, ec);
        return Failed("cannot sync " + temp.string(), error);
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        fs::remove(temp, ec);
        return Failed("cannot rename " + temp.string() + " to " + file.string(), error);
    }
    // Syncing the folder makes the rename itself last through a power cut. If the folder cannot be
    // opened the step is skipped, since the file is already in place.
    if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

Problem MoveOver(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        return Failed("cannot be renamed to " + to.string(), errno);
    }
    return {};
}

fs::path SetAsideName(const fs::path& file, std::string_view why) {
    const std::string base = file.string() + "." + std::string(why) + "-" + WrittenText(file);
    fs::path candidate = base;
    for (int n = 2; Taken(candidate); ++n) {
        // Appended, not added: gcc 12 warns wrongly (-Wrestrict) about "-" + a string.
        std::string name = base;
        name += "-";
        name += std::to_string(n);
        candidate = name;
    }
    return candidate;
}

Problem SetAside(const fs::path& file, std::string_view why, fs::path& aside) {
    // The name is worked out before the move because it needs the file's own time; a failed move
    // clears it again.
    aside = SetAsideName(file, why);
    if (Problem problem = MoveOver(file, aside)) {
        aside.clear();
        return problem;
    }
    return {};
}

}  // namespace engine
