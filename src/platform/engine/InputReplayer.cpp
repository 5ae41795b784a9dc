#include "platform/engine/InputReplayer.h"

#include "platform/engine/Engine.h"
#include "platform/engine/WallClock.h"

namespace engine {

namespace {
std::string Named(const QueueTaskOrigin& task) {
    return "'" + task.key + "' #" + std::to_string(task.ordinal);
}
}  // namespace

InputReplayer::InputReplayer(Engine& engine, ReplayLog log)
    : engine_(engine), log_(std::move(log)), dt_(Time::kFixedFrame) {
    engine_.screen().SetSize(log_.header.screen.first, log_.header.screen.second);
    engine_.mainThread().SetMode(MainThreadQueue::Mode::Scheduled);
    for (const ReplayFrame& frame : log_.frames)
        clock_.insert(clock_.end(), frame.clock.begin(), frame.clock.end());
    clock_.insert(clock_.end(), log_.clockAfter.begin(), log_.clockAfter.end());
    WallClock::SetSource([this] {
        if (clock_.empty()) {
            clockRanOut_ = true;
            return std::chrono::system_clock::now();
        }
        const std::chrono::nanoseconds reading(clock_.front());
        clock_.pop_front();
        return WallClock::TimePoint(
            std::chrono::duration_cast<WallClock::TimePoint::duration>(reading));
    });
}

InputReplayer::~InputReplayer() {
    engine_.mainThread().SetMode(MainThreadQueue::Mode::Plain);
    WallClock::SetSource({});
}

void InputReplayer::SetPatience(std::chrono::milliseconds patience) {
    engine_.mainThread().SetPatience(patience);
}

bool InputReplayer::StepFrame() {
    if (played_ >= log_.frameCount) return false;
    ++played_;
    std::vector<QueueTaskOrigin> tasks;
    if (nextLine_ < log_.frames.size() && log_.frames[nextLine_].frame == played_) {
        ReplayFrame& frame = log_.frames[nextLine_++];
        if (frame.dt) dt_ = *frame.dt;
        if (frame.screen) engine_.screen().SetSize(frame.screen->first, frame.screen->second);
        Input& input = engine_.input();
        for (const RawPointer& p : frame.pointers) {
            if (p.worldGiven)
                input.QueuePointerAt(p.action, p.position, p.world);
            else
                input.QueuePointer(p.action, p.position);
        }
        if (frame.back) input.QueueBackKey();
        for (bool focused : frame.focus) input.QueueFocus(focused);
        tasks = std::move(frame.tasks);
    }
    engine_.mainThread().ScheduleNextDrain(std::move(tasks));
    engine_.Step(dt_);
    return true;
}

std::string InputReplayer::PlayToEnd() {
    const auto at = [this] { return "frame " + std::to_string(played_) + ": "; };
    while (StepFrame()) {
        if (const auto& missed = engine_.mainThread().missed(); !missed.empty()) {
            const QueueTaskOrigin& task = missed.front();
            if (task.key == "main") {
                return at() + "the recorded run ran the main thread's task " + Named(task) +
                       " here; this run never posted it";
            }
            return at() + "the recorded run ran the answer " + Named(task) +
                   " here; it did not come in time";
        }
        if (clockRanOut_) {
            return at() + "the game read the calendar clock more often than the recorded run did";
        }
        if (engine_.application().quitRequested() && played_ < log_.frameCount) {
            return at() + "the game quit here; the recorded run went on to frame " +
                   std::to_string(log_.frameCount);
        }
    }
    if (log_.quit && !engine_.application().quitRequested()) {
        return at() + "the recorded run quit here; this run did not";
    }
    return {};
}

}  // namespace engine
