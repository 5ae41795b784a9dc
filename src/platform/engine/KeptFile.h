#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Writes `text` to `file` through a temporary file beside it that is synced and then renamed, so
// the file holds either the old or the new text, whole. False, with the reason in `error`, when
// any step fails; the old file is then left as it was. Whatever stands at the temporary name is
// removed first and the temporary file is created afresh, so a symbolic link planted there is never
// followed; the rename replaces a link at `file` itself, not what it points at.
bool WriteWhole(const std::filesystem::path& file, const std::string& text, std::string& error);

// The parser's own words for what is wrong with a document: where its syntax broke ("parse error
// at line 1, column 2: ..."), or which number is out of range ("number overflow parsing '1e400'").
std::string JsonParseProblem(const nlohmann::json::exception& e);

// The length of the UTF-8 character `text` starts with, or 0 when it starts with no valid one (an
// overlong form, a surrogate, a byte that cannot lead, a character cut short). Pure and
// allocation-free, so a signal handler may call it.
std::size_t Utf8Length(std::string_view text);

// Text read from a file as a log line may show it: valid UTF-8 stays, control characters and
// bytes that are not UTF-8 become \xNN, so a file can neither garble the terminal nor forge a
// line; cut short past 300 bytes.
std::string LoggableText(std::string_view text);

// A size for a message: "512 bytes", "256 KiB", "1.5 MiB", "3.7 GiB".
std::string SizeText(std::uintmax_t bytes);

// What stands at `path` when it is neither absent nor a regular file ("a folder", "a FIFO", "a
// character device", "a block device", "a socket"), following symbolic links; empty when nothing
// is there or it is a regular file. Output paths are refused over anything else, since writing
// there would replace or feed a thing that is not a file.
std::string NotARegularFile(const std::filesystem::path& path);

// Moves a kept file that cannot be used out of the way, to `file` + ".unreadable" (replacing an
// earlier file of that name), or ".unreadable-2", "-3"… when a folder stands in the way or is
// what is moved. Gives the new name, or empty with `ec` set.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::error_code& ec);

// How a read of a file ended.
enum class ReadOutcome {
    Read,        // `text` holds the whole file
    Missing,     // nothing at the path
    Refused,     // not a regular file, or larger than the cap
    Unreadable,  // the system refused to open or read it
};

// Reads a whole regular file of at most `maxBytes`. It is opened without waiting, so a FIFO or a
// device is refused at once (never read from), as is a folder; a file larger than the cap is
// refused before it is read. On anything but Read, `problem` says why in a phrase that follows the
// file's name: "is a FIFO, not a regular file", "is 3.7 GiB, over the cap of 256 KiB for this
// file", "cannot be read: Permission denied".
ReadOutcome ReadCapped(const std::filesystem::path& file, std::size_t maxBytes, std::string& text,
                       std::string& problem);

}  // namespace engine
