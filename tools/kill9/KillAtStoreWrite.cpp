// Preloaded into the game by scripts/kill9.sh to land a kill in the middle of a save. It counts
// the calls that change the store's files on disk (writes, syncs, truncations, removals of
// store.sqlite3 and the journals beside it) and, when PC_KILL_AT=K is set, sends the process
// SIGKILL just before the K-th of them, so the file is left exactly as a kill at that moment
// leaves it. With PC_KILL_COUNT_FILE set, a run that ends by itself writes how many such calls it
// made there, so the script knows the range to draw from.
//
// Only what the process does to its files is looked at; nothing is changed.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char kStoreFile[] = "store.sqlite3";

std::atomic<long> calls{0};

long KillAt() {
    static const long at = [] {
        const char* text = std::getenv("PC_KILL_AT");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    return at;
}

bool IsStorePath(const char* path) {
    if (path == nullptr) return false;
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    return std::strncmp(name, kStoreFile, sizeof kStoreFile - 1) == 0;
}

bool IsStoreFile(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (n <= 0) return false;
    path[n] = '\0';
    return IsStorePath(path);
}

// Counts a call that changes a store file; the K-th one never happens.
void Count() {
    const long n = ++calls;
    if (n == KillAt()) ::kill(::getpid(), SIGKILL);
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

__attribute__((destructor)) void WriteCount() {
    const char* file = std::getenv("PC_KILL_COUNT_FILE");
    if (file == nullptr) return;
    if (std::FILE* out = std::fopen(file, "w")) {
        std::fprintf(out, "%ld\n", calls.load());
        std::fclose(out);
    }
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    if (IsStoreFile(fd)) Count();
    return next(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    if (IsStoreFile(fd)) Count();
    return next(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    if (IsStoreFile(fd)) Count();
    return next(fd, data, size, at);
}

int fsync(int fd) {
    static const auto next = Next<int (*)(int)>("fsync");
    if (IsStoreFile(fd)) Count();
    return next(fd);
}

int fdatasync(int fd) {
    static const auto next = Next<int (*)(int)>("fdatasync");
    if (IsStoreFile(fd)) Count();
    return next(fd);
}

int ftruncate(int fd, off_t length) {
    static const auto next = Next<int (*)(int, off_t)>("ftruncate");
    if (IsStoreFile(fd)) Count();
    return next(fd, length);
}

int ftruncate64(int fd, off64_t length) {
    static const auto next = Next<int (*)(int, off64_t)>("ftruncate64");
    if (IsStoreFile(fd)) Count();
    return next(fd, length);
}

int unlink(const char* path) {
    static const auto next = Next<int (*)(const char*)>("unlink");
    if (IsStorePath(path)) Count();
    return next(path);
}

}  // extern "C"
