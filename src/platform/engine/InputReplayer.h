#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/engine/ReplayFile.h"

namespace engine {

class Engine;

// Plays a recorded run back into an engine, frame by frame: each frame gets its recorded screen
// size, input, time step and main-thread tasks (held until their frame; an answer a worker has
// not given yet is waited for), and the calendar clock reads as it did. Where the recording holds
// the scene state's digest after each frame, every frame's is compared, and the replay stops at
// the first that differs, naming the first node or key whose state differs. Build it before the
// first scene loads, as the recorder was.
class InputReplayer {
  public:
    InputReplayer(Engine& engine, ReplayLog log);
    ~InputReplayer();
    InputReplayer(const InputReplayer&) = delete;
    InputReplayer& operator=(const InputReplayer&) = delete;

    // How long a frame waits for a worker's answer that the recorded run had by then.
    void SetPatience(std::chrono::milliseconds patience);
    // Plays the next recorded frame; false when every frame has been played.
    bool StepFrame();
    // Plays every frame left. Empty when the run went as recorded; otherwise why it did not (a
    // task that never came, a quit at another frame), and the replay stops there.
    std::string PlayToEnd();
    // Why the state after the last frame played differs from the recording's; empty if alike.
    const std::string& stateDifference() const { return stateDifference_; }
    std::uint64_t framesPlayed() const { return played_; }
    const ReplayLog& log() const { return log_; }

  private:
    Engine& engine_;
    ReplayLog log_;
    std::size_t nextLine_ = 0;
    std::uint64_t played_ = 0;
    double dt_;
    std::deque<std::int64_t> clock_;  // the recorded readings still to hand out
    bool clockRanOut_ = false;
    struct Recorded {
        std::uint64_t hash = 0;
        std::string name;  // a node's path as the recording named it
    };
    std::unordered_map<std::string, Recorded> states_;  // the recording's state parts so far
    std::string stateDifference_;
    void CompareState(const ReplayFrame& frame);
};

}  // namespace engine
