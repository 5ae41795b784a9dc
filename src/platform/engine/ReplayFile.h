#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Input.h"

namespace engine {

// A replay file holds what a run received from outside, frame by frame, so that a headless run
// from the same start plays it back to the same trace. It is JSON lines:
//
//   {"replay":1,"scene":…,"settings":{"path":…,"hash":…},"data":[{"name":…,"size":…,"hash":…}],
//    "flags":{"--patient":"3",…},"screen":[1920,1080],"seal":"0123456789abcdef"}
//   {"f":12,"dt":0.0166,"screen":[1280,720],"pointer":[["down",x,y],["move",x,y,wx,wy],…],
//    "back":true,"focus":[false],"tasks":[["main",0],["remoteconfig",0]],"clock":[1766556000123456789]}
//   …
//   {"end":5400,"quit":true,"clock":[…],"seal":…}
//
// The header names the start. A frame line is written only for a frame that had something; every
// field but "f" may be left out. "dt" is the real time step of that frame and of every later one
// up to the next "dt" (before the first one, 1/60 s). A pointer event is a point on the screen,
// followed by the point in design units it was made at when its source named one (the scripted
// player does). "tasks" are the main-thread queue's tasks that ran at the start of that frame, in
// order, each named by its origin and its number among the tasks of that origin. "h" is the digest
// of the whole scene state after the frame (Engine::stateHash) and "s" the parts of it that changed
// since the frame before: [key, digest], or [key, digest, path] for a node first seen, or
// [key, null] for one gone; a recording with digests has a line for every frame. "clock" holds the
// calendar clock's readings (nanoseconds since 1970) made
// since the previous frame began; the end line holds those made after the last one began. The
// end line gives the number of frames played and whether the game had asked to quit; a file
// without it was cut short. The header and the end line close with a seal, a digest of the line
// before it, so a replay refuses a start or an end edited by hand (see SealProblem).

// What the queue ran: the origin a task was posted with ("main" for the main thread's own posts,
// "worker" for a worker's post that named none) and its number among that origin's posts.
struct QueueTaskOrigin {
    std::string key;
    std::uint64_t ordinal = 0;
    friend bool operator==(const QueueTaskOrigin&, const QueueTaskOrigin&) = default;
};

// A part of the scene state that changed at a frame (StateEntry): its new digest, or none when
// it is gone; a node seen for the first time comes with its path.
struct StateChange {
    std::string key;
    std::optional<std::uint64_t> hash;
    std::string name;
    friend bool operator==(const StateChange&, const StateChange&) = default;
};

struct ReplayFrame {
    std::uint64_t frame = 0;  // 1 is the first frame of the run
    std::optional<double> dt;
    std::optional<std::pair<int, int>> screen;
    std::vector<RawPointer> pointers;
    bool back = false;
    std::vector<bool> focus;
    std::vector<QueueTaskOrigin> tasks;
    std::vector<std::int64_t> clock;
    // The scene state's digest after the frame, and the parts that changed since the last one.
    std::optional<std::uint64_t> hash;
    std::vector<StateChange> states;
    bool Empty() const {
        return !dt && !screen && pointers.empty() && !back && focus.empty() && tasks.empty() &&
               clock.empty() && !hash && states.empty();
    }
};

struct ReplayDataFile {
    std::string name;  // relative to the data folder, with '/' between folders
    std::uint64_t size = 0;
    std::string hash;
    friend bool operator==(const ReplayDataFile&, const ReplayDataFile&) = default;
};

struct ReplayHeader {
    std::string scene;
    std::string settingsPath;
    std::string settingsHash;
    std::vector<ReplayDataFile> data;  // sorted by name
    std::map<std::string, std::string> flags;
    std::pair<int, int> screen{1920, 1080};
};

// Whether a line carries the seal the recorder gives the header and the end line.
enum class ReplaySeal { Whole, Missing, Broken };

struct ReplayLog {
    ReplayHeader header;
    ReplaySeal headerSeal = ReplaySeal::Missing;
    ReplaySeal endSeal = ReplaySeal::Missing;
    std::vector<ReplayFrame> frames;  // strictly increasing frame numbers
    std::uint64_t frameCount = 0;
    bool quit = false;
    std::vector<std::int64_t> clockAfter;  // readings after the last frame began
};

inline constexpr int kReplayVersion = 1;
// The longest run a file may describe (about 190 days at 60 frames a second).
inline constexpr std::uint64_t kMaxReplayFrames = 1'000'000'000;
inline constexpr int kMaxScreenSide = 16384;

// Reads a whole replay file. Any fault (a line that is not JSON, a field of the wrong type or out
// of range, frames out of order, a missing header or end line, text after the end) gives nullopt
// and `error` names the line and the problem.
std::optional<ReplayLog> ParseReplay(std::string_view text, std::string& error);

// Why the header or the end line is not as the recorder wrote it (no seal, or one that does not
// match the line), in one phrase; empty when both are sealed and whole. The seal is a digest any
// program can work out again: it tells an edited file, it proves nothing about who wrote it.
std::string SealProblem(const ReplayLog& log);

std::string ReplayHeaderLine(const ReplayHeader& header);
std::string ReplayFrameLine(const ReplayFrame& frame);
std::string ReplayEndLine(std::uint64_t frameCount, bool quit,
                          const std::vector<std::int64_t>& clock = {});
// The whole file: header, frame lines, end line.
std::string FormatReplay(const ReplayLog& log);

// A digest as 16 hex digits.
std::string HashText(std::uint64_t hash);
// A 64-bit FNV-1a digest as 16 hex digits: enough to tell two starts apart, not a signature.
std::string ContentHash(std::string_view bytes);
// The digest of a file's bytes; nullopt when it cannot be read.
std::optional<std::string> FileHash(const std::filesystem::path& file);
// Every regular file under `folder` (recursively), sorted by name. A missing folder is empty.
std::vector<ReplayDataFile> DescribeFolder(const std::filesystem::path& folder);
// How the data folder `now` differs from the recorded one, as one short phrase; empty if alike.
std::string FolderDifference(const std::vector<ReplayDataFile>& recorded,
                             const std::vector<ReplayDataFile>& now);

}  // namespace engine
