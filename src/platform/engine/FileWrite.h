#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/Problem.h"

namespace engine {

// Every file the game writes whole, moves or sets aside goes through here. The problems are
// phrases that follow the file's name, as the readers' are ("cannot be renamed to ...: ...").

// Writes all of `text` to the file descriptor, again after an interrupted write. False when a write
// fails: `written` says how much went, `error` is the errno (0 when a write took nothing). It
// allocates nothing, so the crash log's signal handlers use it too.
bool WriteAll(int fd, std::string_view text, std::size_t& written, int& error);

// Writes `text` to `file` through a temporary file beside it that is synced and then renamed, so
// the file holds either the old or the new text, whole; on a problem the old file is left as it
// was. Whatever stands at the temporary name is removed first and the temporary file is created
// afresh, so a symbolic link planted there is never followed; the rename replaces a link at
// `file` itself, not what it points at.
Problem WriteWhole(const std::filesystem::path& file, const std::string& text);

// Renames `from` to `to`, replacing what stands at `to` (a link itself, never what it points at).
// A file's turned-over generation is made this way.
Problem MoveOver(const std::filesystem::path& from, const std::filesystem::path& to);

// The one naming rule for a file kept out of the way: `file` + "." + `why` + "-" + the UTC time
// it was last written ("store.sqlite3.corrupt-20270104T031500Z", "consent.json.unreadable-…",
// "crash-report.json.earlier-…"), then "-2", "-3"… while that name is taken, so nothing set aside
// before is ever replaced. A symbolic link is moved itself, never what it points at. On success
// `aside` is the new name.
Problem SetAside(const std::filesystem::path& file, std::string_view why,
                 std::filesystem::path& aside);

// The name SetAside would give `file` now, for moving its companions (journals) beside it.
std::filesystem::path SetAsideName(const std::filesystem::path& file, std::string_view why);

}  // namespace engine
