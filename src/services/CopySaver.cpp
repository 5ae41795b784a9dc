/*
 * Saves a text as a new file in a folder, never replacing what is there. Save makes the folder,
 * tries numbered names until one can be created, then writes, flushes and closes the file. A
 * failure returns none with the reason, and a file already created is removed.
 */
#include "services/CopySaver.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

fs::path FolderCopySaver::DownloadsFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DOWNLOAD_DIR"); xdg && *xdg) return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / "Downloads";
    return fs::temp_directory_path();
}

std::optional<std::string> FolderCopySaver::Save(const std::string& stem,
                                                 const std::string& extension,
                                                 const std::string& contents,
                                                 std::string& problem) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        problem = "cannot make the folder " + folder_.string() + ": " + ec.message();
        return std::nullopt;
    }
    constexpr int kMostCopies = 1000;
    for (int n = 1; n <= kMostCopies; ++n) {
        const fs::path file =
            folder_ / (stem + (n == 1 ? "" : "-" + std::to_string(n)) + extension);
        // O_EXCL: a file, a link or anything else of that name is never replaced or followed.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken name is worth another try: for stem "data", n = 2 gives "data-2.json".
            // Other errors end the save.
            if (errno == EEXIST) continue;
            problem = "cannot create " + file.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        std::size_t written = 0;
        int error = 0;
        while (written < contents.size()) {
            // A write may take only part, so the loop goes on from `written`.
            const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A return of 0 sets no errno, so EIO stands in.
                error = n < 0 ? errno : EIO;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        if (error == 0 && ::fsync(fd) != 0) error = errno;
        // Closes even after a failure, keeping the first error.
        if (::close(fd) != 0 && error == 0) error = errno;
        if (error != 0) {
            ::unlink(file.c_str());
            problem = "cannot write " + file.string() + ": " + std::strerror(error);
            return std::nullopt;
        }
        return file.string();
    }
    problem = "there are already " + std::to_string(kMostCopies) + " copies in " + folder_.string();
    return std::nullopt;
}
