/*
 * Plays a recorded log back into an engine and reports the first point where the run departs from
 * it. The constructor sets the screen size, the queue mode and a clock fed from the log;
 * StepFrame() then queues one frame's input, steps the engine and lets CompareState() check the
 * digest. PlayToEnd() repeats this and turns the first mismatch into a sentence, or returns an
 * empty string when there is none.
 */
#include "platform/engine/InputReplayer.h"

#include <algorithm>
#include <vector>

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
    // Hashing is turned on only when the recording holds at least one digest to compare with.
    const bool hashed = std::any_of(log_.frames.begin(), log_.frames.end(),
                                    [](const ReplayFrame& f) { return f.hash.has_value(); });
    if (hashed) engine_.SetStateHashing(true);
    // All readings are joined into one queue in recorded order, so only their sequence counts, not
    // the frame in which the game asks.
    for (const ReplayFrame& frame : log_.frames)
        clock_.insert(clock_.end(), frame.clock.begin(), frame.clock.end());
    clock_.insert(clock_.end(), log_.clockAfter.begin(), log_.clockAfter.end());
    WallClock::SetSource([this] {
        if (clock_.empty()) {
            // The source still has to return a time, so it gives the real one and leaves a flag
            // for PlayToEnd() to report.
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
    // Raised first, so the first frame played is number 1.
    ++played_;
    std::vector<QueueTaskOrigin> tasks;
    const ReplayFrame* line = nullptr;
    // Lines exist only for some frames and must come in rising order. With lines for 3 and 7,
    // frames 4 to 6 get no input and keep the step and screen size set last.
    if (nextLine_ < log_.frames.size() && log_.frames[nextLine_].frame == played_) {
        ReplayFrame& frame = log_.frames[nextLine_++];
        line = &frame;
        if (frame.dt) dt_ = *frame.dt;
        if (frame.screen) engine_.screen().SetSize(frame.screen->first, frame.screen->second);
        Input& input = engine_.input();
        for (const RawPointer& p : frame.pointers) {
            // A design point that was given is passed on as it was; the others are worked out
            // again from the screen when the engine samples.
            if (p.worldGiven)
                input.QueuePointerAt(p.action, p.position, p.world);
            else
                input.QueuePointer(p.action, p.position);
        }
        if (frame.back) input.QueueBackKey();
        for (bool focused : frame.focus) input.QueueFocus(focused);
        tasks = std::move(frame.tasks);
    }
    // Scheduled even when the list is empty, so that a frame without recorded tasks is told so
    // too. It must come before Step(), as must the queued input.
    engine_.mainThread().ScheduleNextDrain(std::move(tasks));
    engine_.Step(dt_);
    if (line) CompareState(*line);
    return true;
}

void InputReplayer::CompareState(const ReplayFrame& frame) {
    // The recording holds changes only, so they are applied to states_ on each line, even when the
    // digest agrees; skipping one would make later comparisons wrong.
    for (const StateChange& change : frame.states) {
        if (!change.hash) {
            states_.erase(change.key);
            continue;
        }
        Recorded& recorded = states_[change.key];
        recorded.hash = *change.hash;
        // Later changes to a node come without a name, so the one from its first appearance is
        // kept.
        if (!change.name.empty()) recorded.name = change.name;
    }
    // Only the first difference is kept, as later ones may merely follow from it.
    if (!frame.hash || *frame.hash == engine_.stateHash() || !stateDifference_.empty()) return;
    // The parts of this run in tree order against the recording's: the first that differs.
    const auto named = [&](const std::string& key, const Recorded* recorded) {
        // Keys starting with '#' are node slots and need looking up; other keys are readable as
        // they are.
        if (key[0] != '#') return key;
        const std::string here = engine_.StateKeyName(key);
        if (recorded && !recorded->name.empty() && here != recorded->name)
            return here + " (the recording's " + recorded->name + ")";
        return here;
    };
    std::unordered_map<std::string, bool> seen;
    for (const StateEntry& e : engine_.StateDump()) {
        seen.emplace(e.key, true);
        const auto it = states_.find(e.key);
        if (it == states_.end()) {
            stateDifference_ = "the state differs from the recording's, first at " +
                               named(e.key, nullptr) + ", which the recording did not have";
            return;
        }
        if (it->second.hash != e.hash) {
            stateDifference_ =
                "the state differs from the recording's, first at " + named(e.key, &it->second);
            return;
        }
    }
    std::vector<std::string> missing;
    // Reached when each part of this run matched, so what remains is a part that only the
    // recording has.
    for (const auto& [key, recorded] : states_) {
        if (!seen.count(key)) missing.push_back(key);
    }
    // Sorting makes the reported part the same on each run. The order is by text, so "#10" comes
    // before "#9".
    std::sort(missing.begin(), missing.end());
    if (!missing.empty()) {
        const Recorded& r = states_[missing.front()];
        stateDifference_ = "the state differs from the recording's, first at " +
                           (r.name.empty() ? missing.front() : r.name) +
                           ", which this run does not have";
        return;
    }
    stateDifference_ = "the state differs from the recording's (every part alike, the digest not)";
}

std::string InputReplayer::PlayToEnd() {
    const auto at = [this] { return "frame " + std::to_string(played_) + ": "; };
    while (StepFrame()) {
        if (!stateDifference_.empty()) return at() + stateDifference_;
        if (const auto& missed = engine_.mainThread().missed(); !missed.empty()) {
            const QueueTaskOrigin& task = missed.front();
            // Tasks under the key "main" are posted by the run itself, so a missing one means it
            // took another path; other tasks are answers that may just be late.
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
        // Quitting on the last recorded frame is no difference here; the check after the loop
        // covers the opposite case, where only the recording quit.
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
