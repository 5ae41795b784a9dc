/*
 * Turns what the engine received during a run into replay text, appended one line per frame. The
 * constructor hooks into the engine, the main-thread queue and WallClock; Sampled gathers what has
 * come from each since the last frame, and the destructor unhooks them. Text adds an end line to a
 * copy, so it can be called while recording goes on.
 */
#include "platform/engine/InputRecorder.h"

#include "platform/engine/Engine.h"
#include "platform/engine/KeptFile.h"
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
    engine_.mainThread().SetMode(MainThreadQueue::Mode::Noting);
    WallClock::SetSource([this] {
        const auto now = std::chrono::system_clock::now();
        clock_.push_back(
            std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count());
        return now;
    });
}

InputRecorder::~InputRecorder() {
    // If a newer recorder has taken over the engine, the hooks serve that one and must stay.
    if (engine_.inputRecorder() != this) return;
    engine_.SetInputRecorder(nullptr);
    engine_.mainThread().SetMode(MainThreadQueue::Mode::Plain);
    WallClock::SetSource({});
}

void InputRecorder::Sampled(double realDt) {
    ReplayFrame frame;
    frame.frame = engine_.time().frame - startFrame_;
    frames_ = frame.frame;
    // The step is noted only when it changes; the replayer starts from the same kFixedFrame, so a
    // steady run needs none.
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
    frame.clock.swap(clock_);
    if (!frame.Empty()) text_ += ReplayFrameLine(frame);
}

std::string InputRecorder::Text() const {
    return text_ + ReplayEndLine(frames_, engine_.application().quitRequested(), clock_);
}

bool InputRecorder::Save(const std::filesystem::path& file, std::string& error) const {
    return WriteWhole(file, Text(), error);
}

}  // namespace engine
