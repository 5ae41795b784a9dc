#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Problem.h"

namespace engine {

// Every file the game reads is read here. A file is opened without waiting, so a FIFO or a device
// is refused at once (never read from), as is a folder. The problem is a phrase that follows the
// file's name: "is a FIFO, not a regular file", "is 3.7 GiB, over the cap of 256 KiB for this
// file", "cannot be read: Permission denied" (with the system's error as its code; a file that is
// not there is `Missing()`).

// Reads a whole regular file of at most `maxBytes` into `text`; a file larger than the cap is
// refused before it is read, and one that grows past it while it is read is refused too.
Problem ReadCapped(const std::filesystem::path& file, std::size_t maxBytes, std::string& text);

// Hands a regular file of any size to `piece` in pieces of at most 64 KiB, in order, until the
// file ends or `piece` answers false; the memory it takes does not grow with the file.
Problem ReadPieces(const std::filesystem::path& file,
                   const std::function<bool(std::string_view)>& piece);

// What stands at `path` when it is neither absent nor a regular file ("a folder", "a FIFO", "a
// character device", "a block device", "a socket"), following symbolic links; empty when nothing
// is there or it is a regular file. Output paths are refused over anything else, since writing
// there would replace or feed a thing that is not a file.
std::string NotARegularFile(const std::filesystem::path& path);

}  // namespace engine
