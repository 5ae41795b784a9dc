#pragma once

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

// What every fuzz program shares: a scratch folder of its own, files written from the input, the
// logs silenced (a bad input is logged on purpose, and printing it would slow every run), and a
// stop that names a broken promise.
namespace fuzz {

namespace fs = std::filesystem;

// One folder for this process, made at first use under $TMPDIR and removed at a normal exit, so
// fuzzing jobs side by side never share files.
inline const fs::path& ScratchDir() {
    struct Dir {
        fs::path path;
        Dir() {
            path = fs::temp_directory_path() / ("pc-fuzz-" + std::to_string(::getpid()));
            fs::remove_all(path);
            fs::create_directories(path);
        }
        ~Dir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    };
    static const Dir dir;
    return dir.path;
}

// Empties a folder inside the scratch folder (making it if need be) and gives its path.
inline fs::path FreshDir(std::string_view name) {
    const fs::path dir = ScratchDir() / name;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

inline void WriteFile(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", file.c_str());
        std::abort();
    }
}

inline void QuietLogs() { spdlog::set_level(spdlog::level::off); }

// A promise the parser makes about what it accepted; a broken one is a finding.
inline void Require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzz
