#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "CommandLine.h"
#include "platform/engine/ReplayFile.h"

namespace app {

// The start of a recorded run as its replay file's header names it: the first scene, the settings
// file and its hash, the data folder's files as they were before anything opened them, and the
// flags that change what the game does.
engine::ReplayHeader StartHeader(const Options& o, const std::string& scene,
                                 const std::filesystem::path& settingsFile,
                                 std::vector<engine::ReplayDataFile> dataFiles);

// The largest replay file read: an hour of play with input in every frame is well under it.
inline constexpr std::size_t kMaxReplayFileBytes = 64u << 20;

// Reads and checks a replay file; nullopt with the reason (naming the file and line) otherwise.
// Only a regular file of at most kMaxReplayFileBytes is read; a folder, a FIFO or a device is
// refused without being read from.
std::optional<engine::ReplayLog> ReadReplayFile(const std::filesystem::path& file,
                                                std::string& error);

// Takes the recorded start into the options of a replay: the first scene, the flags, and the
// settings file unless --settings named another. Empty, or why the recorded flags are refused.
// `presetTreatment` is whether the recorded run set up a treatment for autoplay.
std::string TakeRecordedStart(const engine::ReplayHeader& header, Options& o,
                              bool& presetTreatment);

// Why the file's header or end line is not as the recorder wrote it (edited by hand), or empty.
std::string EditedReplayProblem(const engine::ReplayLog& log);

// How the start of this run differs from the recorded one, in one line; empty if it does not.
std::string StartDifference(const engine::ReplayHeader& header,
                            const std::filesystem::path& settingsFile,
                            const std::filesystem::path& dataDir,
                            const std::vector<engine::ReplayDataFile>& dataFiles);

// Why the replay file must not be written to `file`, or empty when it may: it may not lie in the
// data folder (it would change the start it describes) nor replace anything but a replay file
// (see OutputTargetProblem).
std::string RecordTargetProblem(const std::filesystem::path& file,
                                const std::filesystem::path& dataDir);

}  // namespace app
