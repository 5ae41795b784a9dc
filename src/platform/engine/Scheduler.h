#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Clock.h"
#include "platform/engine/Routine.h"

namespace engine {

class Behaviour;
class Node;
class Trace;

// The game's timers: routines (coroutines that wait for game time, real time, the next frame or
// the end of a frame) and delayed calls, each owned by a behaviour and run in start order when
// due. Read times come from the clock; a wait never ends in the frame it began.
class Scheduler {
  public:
    Scheduler(const Clock& clock, Trace& trace) : clock_(clock), trace_(trace) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine up to its first wait; its id (never 0).
    std::uint64_t Start(Behaviour& owner, Routine routine);
    void Stop(const Behaviour& owner, std::uint64_t id);
    void StopRoutines(const Behaviour& owner);
    // Routines and delayed calls of the owner, all of them (it is going away).
    void StopAll(const Behaviour& owner);
    // The routines of behaviours on `node` (it was switched off).
    void StopRoutinesOn(const Node& node);
    void AddCall(Behaviour& owner, std::string name, double delay, std::function<void()> call);
    void CancelCall(const Behaviour& owner, const std::string& name);
    bool HasCall(const Behaviour& owner, const std::string& name) const;
    std::size_t RunningRoutineCount() const;

    // The due routines and calls, in start order; at the end of a frame, the end-of-frame waits.
    void Run(bool endOfFrame);
    // Drops the finished tasks.
    void Compact();
    void StopEverything();

    // Every waiting task: its owner, what it waits for, until when, and a delayed call's name.
    template <typename Visit>
    void ForEachWaiting(Visit visit) const {
        for (const auto& t : tasks_) {
            if (!t->dead) visit(*t->owner, t->wait, t->due, t->routine, t->name);
        }
    }

  private:
    // A started routine (a stack of coroutine frames: the routine and the sub-routines it awaits)
    // or a delayed call.
    struct Task {
        WaitKind wait = WaitKind::None;
        FramePhase setPhase = FramePhase::Idle;
        bool routine = true;
        bool dead = false;
        bool running = false;
        double due = 0.0;
        std::uint64_t setFrame = 0;
        std::uint32_t index = 0;  // where tasks_ and waits_ hold it
        Behaviour* owner = nullptr;
        std::uint64_t id = 0;
        std::vector<Routine::Handle> stack;  // empty for a delayed call
        std::string name;                    // delayed call: the operation's name
        std::function<void()> call;
    };
    // Beside each task, what the routine phase reads of it, due or not, in one compact table: it
    // may be due once the frame is past `after` and its clock has reached `at`.
    struct Wait {
        double at = 0.0;
        std::uint64_t after = ~std::uint64_t{0};
        WaitKind kind = WaitKind::None;
    };
    Task& Add(std::unique_ptr<Task> task);
    void Resume(Task& task);
    void SetWait(Task& task, const WaitRequest& wait);
    bool Due(const Task& task, bool endOfFrame) const;
    void Kill(Task& task);

    const Clock& clock_;
    Trace& trace_;
    std::vector<std::unique_ptr<Task>> tasks_;
    std::vector<Wait> waits_;
    std::uint64_t nextId_ = 1;
    bool died_ = false;             // some task is dead and waits to be compacted away
    bool endOfFrameWaits_ = false;  // some routine may wait for the end of a frame
};

}  // namespace engine
