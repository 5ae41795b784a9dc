/*
 * Turns a running engine's outside input into the text of a replay file. The constructor hooks
 * into the engine, the main-thread queue and the wall clock; from then on Sampled() builds a
 * pending frame and Ended() adds its digest and state changes and appends it to the text. Values
 * are mostly written only when they change, so the members holding the last written ones must stay
 * in step with the text.
 */
#include "platform/engine/InputRecorder.h"

#include <cstring>

#include "platform/engine/Engine.h"
#include "platform/engine/FileWrite.h"
#include "platform/engine/WallClock.h"

namespace engine {

InputRecorder::InputRecorder(Engine& engine, ReplayHeader header)
    : engine_(engine),
      startFrame_(engine.time().frame),
      lastDt_(Time::kFixedFrame),
      screen_(std::pair{engine.screen().width(), engine.screen().height()}) {
    header.screen = *screen_;
    text_ = ReplayHeaderLine(header);
    engine_.SetInputRecorder(this);
    // Read before hashing is turned on below, or it would always be true and SetDigestEvery()
    // would have no effect.
    digestAlways_ = engine_.stateHashing();
    engine_.SetStateHashing(true);
    engine_.mainThread().SetMode(MainThreadQueue::Mode::Noting);
    WallClock::SetSource([this] {
        const auto now = std::chrono::system_clock::now();
        clock_.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
        return now;
    });
}

// Zero becomes 1, because Sampled() divides by this number.
void InputRecorder::SetDigestEvery(std::uint32_t every) { digestEvery_ = every < 1 ? 1 : every; }

InputRecorder::~InputRecorder() {
    // If another recorder has taken over the engine, the hooks are its own and must stay.
    if (engine_.inputRecorder() != this) return;
    engine_.SetInputRecorder(nullptr);
    engine_.mainThread().SetMode(MainThreadQueue::Mode::Plain);
    // The clock source captures `this`, so it must not outlive the recorder.
    WallClock::SetSource({});
}

void InputRecorder::Sampled(double realDt) {
    ReplayFrame frame;
    frame.frame = engine_.time().frame - startFrame_;
    frames_ = frame.frame;
    // The step is written only when it differs from the last. As lastDt_ starts at the fixed
    // frame, steps of fixed, fixed, 0.02, 0.02 put a value on the third frame alone.
    if (realDt != lastDt_) {
        frame.dt = realDt;
        lastDt_ = realDt;
    }
    const std::pair size{engine_.screen().width(), engine_.screen().height()};
    if (size != screen_) {
        frame.screen = size;
        screen_ = size;
    }
    const Input& input = engine_.input();
    frame.pointers = input.frameEvents();
    frame.back = input.backPressedThisFrame_;
    frame.focus = input.frameFocus();
    frame.tasks = engine_.mainThread().TakeRan();
    // The swap also empties clock_, so readings made after this point go to the next frame or to
    // the end line.
    frame.clock.swap(clock_);
    // Decided before the frame runs, as Ended() looks at the same switch. With `every` at 60,
    // frames 60 and 120 get a digest and those between do not.
    engine_.SetStateHashing(digestAlways_ || frame.frame % digestEvery_ == 0);
    pending_ = std::move(frame);
}

void InputRecorder::Ended() {
    if (!pending_) return;
    ReplayFrame frame = std::move(*pending_);
    pending_.reset();
    if (engine_.stateHashing()) {
        frame.hash = engine_.stateHash();
        NoteStateChanges(frame);
    }
    // A frame with nothing to tell leaves no line; the lines carry frame numbers, so gaps do no
    // harm.
    if (!frame.Empty()) text_ += ReplayFrameLine(frame);
}

// What changed since the last frame: the nodes by their handle's slot (a slot taken by another
// node since is named anew), the time scale, and the source's parts, looked at only when their
// digest moved.
void InputRecorder::NoteStateChanges(ReplayFrame& frame) {
    // Raised before use, so a stamp of 0 can stand for an empty slot.
    ++stamp_;
    const double scale = engine_.timeScale();
    if (!scaleWritten_ || scale != scale_) {
        std::uint64_t bits;
        std::memcpy(&bits, &scale, sizeof bits);
        frame.states.push_back({"time scale", bits, ""});
        scale_ = scale;
        scaleWritten_ = true;
    }
    const auto keyOf = [](std::uint32_t slot) {
        std::string key(1, '#');
        key += std::to_string(slot);
        return key;
    };
    for (const Engine::NodeStateSeen& n : engine_.nodeStates()) {
        if (n.slot >= nodes_.size()) nodes_.resize(n.slot + 1);
        SeenNode& seen = nodes_[n.slot];
        if (seen.stamp == 0 || seen.generation != n.generation) {
            std::string key = keyOf(n.slot);
            std::string name = engine_.StateKeyName(key);
            frame.states.push_back({std::move(key), n.hash, std::move(name)});
        } else if (seen.hash != n.hash) {
            frame.states.push_back({keyOf(n.slot), n.hash, ""});
        }
        seen = {n.generation, n.hash, stamp_};
    }
    for (std::uint32_t slot = 0; slot < nodes_.size(); ++slot) {
        SeenNode& seen = nodes_[slot];
        // A slot not stamped in this pass has lost its node. It is written without a hash and
        // reset, so a later node there is named again.
        if (seen.stamp != 0 && seen.stamp != stamp_) {
            frame.states.push_back({keyOf(slot), std::nullopt, ""});
            seen = {};
        }
    }
    if (engine_.sourceState() != source_ || !sourceWritten_) {
        source_ = engine_.sourceState();
        sourceWritten_ = true;
        std::map<std::string, std::uint64_t> now;
        for (StateEntry& e : engine_.SourceDump()) now.emplace(std::move(e.key), e.hash);
        for (const auto& [key, hash] : now) {
            const auto was = sourceParts_.find(key);
            if (was == sourceParts_.end() || was->second != hash)
                frame.states.push_back({key, hash, ""});
        }
        // Parts that are gone from the new dump are written without a hash, which tells the
        // replayer to drop them.
        for (const auto& [key, hash] : sourceParts_) {
            if (!now.count(key)) frame.states.push_back({key, std::nullopt, ""});
        }
        sourceParts_ = std::move(now);
    }
}

std::string InputRecorder::Text() const {
    // A frame cut short (the run stopped inside it) keeps its input.
    std::string text = text_;
    if (pending_ && !pending_->Empty()) text += ReplayFrameLine(*pending_);
    // Readings no frame has taken yet go into the end line. Nothing is changed here, so the
    // recording can go on after a save.
    return text + ReplayEndLine(frames_, engine_.application().quitRequested(), clock_);
}

bool InputRecorder::Save(const std::filesystem::path& file, std::string& error) const {
    const Problem problem = WriteWhole(file, Text());
    if (problem) error = problem.why();
    return !problem;
}

}  // namespace engine
