/*
 * Guards a data folder with a non-blocking flock and gives a second copy of the game a temporary
 * folder to work in. Both classes do their work in the constructor, undo it in the destructor and
 * report failure through their accessors, not by an exception of their own.
 */
#include "DataFolderLock.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/store/SqliteStore.h"

namespace app {

namespace fs = std::filesystem;

DataFolderLock::DataFolderLock(const fs::path& dataDir) {
    const fs::path file = dataDir / kFileName;
    // Not inherited by the programs the game starts (a link's browser would hold the folder after
    // the game ends), and never through a link.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
        problem_ = "cannot make " + file.string() + ": " + std::strerror(errno);
        return;
    }
    int rc = 0;
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK; only a call interrupted by a signal
    // is tried again.
    while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0) {
        state_ = State::Held;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::InUse;
    } else {
        problem_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
}

DataFolderLock::~DataFolderLock() {
    // Closing the descriptor releases the lock. The file stays, since its existence alone means
    // nothing.
    if (fd_ >= 0) ::close(fd_);
}

PrivateCopy::PrivateCopy(const fs::path& dataDir) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "pocket-clinic-second-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) {
        spdlog::error("cannot make a private folder for this copy of the game: {}",
                      ec ? ec.message() : std::strerror(errno));
        return;
    }
    // mkdtemp has replaced the X's in place, so `pattern` now names the real folder.
    path_ = pattern;
    const std::string storeName(store::SqliteStore::kFileName);
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        const std::string name = entry.path().filename().string();
        // The prefix test also skips SQLite's companion files, such as those ending in -wal or
        // -journal.
        if (name.rfind(storeName, 0) == 0 || name == DataFolderLock::kFileName) continue;
        std::error_code fileEc;
        if (!fs::is_regular_file(entry.symlink_status(fileEc))) continue;
        fs::copy_file(entry.path(), path_ / name, fileEc);
        if (fileEc) spdlog::warn("cannot copy {}: {}", entry.path().string(), fileEc.message());
    }
}

PrivateCopy::~PrivateCopy() {
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace app
