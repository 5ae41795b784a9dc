#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ReplayFile.h"

namespace engine {

class Engine;

// Notes what a run receives from outside, frame by frame, for a replay file: every input the
// engine samples (pointer events with their positions, the back key, focus changes), the screen
// size, each frame's real time step, the main-thread queue's tasks that ran and the calendar
// clock's readings, and after each frame the digest of the scene state with the parts of it that
// changed (it turns the engine's state hashing on). It records from
// the engine's next frame until it is destroyed; build it before the first scene loads, so the
// replay starts where the recording did. Only one recorder listens to an engine at a time.
class InputRecorder {
  public:
    // `header` names the start; its screen is taken from the engine now.
    InputRecorder(Engine& engine, ReplayHeader header);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    std::uint64_t frames() const { return frames_; }
    // The digest of the scene state, with the parts that changed since the last one, after every
    // `every`-th frame only (1, the default: after every frame), for long runs that keep their
    // recording just in case: a replay checks each digest the recording holds. Runs that trace
    // every frame's digest keep it after every frame.
    void SetDigestEvery(std::uint32_t every);
    // The replay file of the run so far, closed with its end line.
    std::string Text() const;
    // Writes Text() to `file` through a temporary file beside it, so an older file is replaced
    // whole or not at all. False, with the reason in `error`, when it cannot.
    bool Save(const std::filesystem::path& file, std::string& error) const;

  private:
    friend class Engine;
    // Called by the engine once the frame's input is sampled, and when the frame has ended.
    void Sampled(double realDt);
    void Ended();

    Engine& engine_;
    std::string text_;  // the header and the frame lines so far
    std::uint64_t startFrame_ = 0;
    std::uint64_t frames_ = 0;
    double lastDt_;
    std::optional<std::pair<int, int>> screen_;
    std::vector<std::int64_t> clock_;     // readings since the last frame began
    std::optional<ReplayFrame> pending_;  // the frame sampled and not yet ended
    std::uint32_t digestEvery_ = 1;
    bool digestAlways_ = false;  // hashing was on before the recorder came
    void NoteStateChanges(ReplayFrame& frame);
    // The state parts as last written.
    struct SeenNode {
        std::uint32_t generation = 0;
        std::uint64_t hash = 0;
        std::uint64_t stamp = 0;  // the frame it was last seen at (0: not there)
    };
    std::vector<SeenNode> nodes_;  // by the node's slot
    std::uint64_t stamp_ = 0;
    double scale_ = 1.0;
    bool scaleWritten_ = false;
    std::uint64_t source_ = 0;
    bool sourceWritten_ = false;
    std::map<std::string, std::uint64_t> sourceParts_;
};

}  // namespace engine
