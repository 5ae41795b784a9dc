#pragma once

#include <filesystem>
#include <string>

namespace app {

// One copy of the game at a time writes a data folder: the lock is a file of the folder
// (`pocket-clinic.lock`) held with flock(), which the system lets go when the process ends, however
// it ends. A second copy started on a folder in use finds the lock held.
class DataFolderLock {
  public:
    static constexpr const char* kFileName = "pocket-clinic.lock";

    enum class State {
        Held,    // this process holds the folder
        InUse,   // another process holds it
        NoLock,  // no lock file can be made (a read-only folder): nobody can write it anyway
    };

    explicit DataFolderLock(const std::filesystem::path& dataDir);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    State state() const { return state_; }
    // Why there is no lock, for NoLock.
    const std::string& problem() const { return problem_; }

  private:
    int fd_ = -1;
    State state_ = State::NoLock;
    std::string problem_;
};

// A private copy of the data folder's own files but the store's, for a copy of the game that
// plays on a folder in use: what it writes (analytics, crash reports, the consent answer, the
// remote configuration) goes there and is removed with it, so the folder in use is never written.
class PrivateCopy {
  public:
    explicit PrivateCopy(const std::filesystem::path& dataDir);
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    // Empty when it could not be made.
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace app
