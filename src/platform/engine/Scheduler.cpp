#include "platform/engine/Scheduler.h"

#include <algorithm>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Node.h"
#include "platform/engine/Trace.h"

namespace engine {

Scheduler::~Scheduler() { StopEverything(); }

void Scheduler::StopEverything() {
    for (auto& t : tasks_) Kill(*t);
    tasks_.clear();
    waits_.clear();
}

Scheduler::Task& Scheduler::Add(std::unique_ptr<Task> task) {
    task->id = nextId_++;
    task->index = static_cast<std::uint32_t>(tasks_.size());
    Task& added = *task;
    tasks_.push_back(std::move(task));
    waits_.emplace_back();
    return added;
}

std::uint64_t Scheduler::Start(Behaviour& owner, Routine routine) {
    auto task = std::make_unique<Task>();
    task->owner = &owner;
    task->stack.push_back(routine.Release());
    Task& added = Add(std::move(task));
    const std::uint64_t id = added.id;
    Resume(added);
    return id;
}

void Scheduler::Stop(const Behaviour& owner, std::uint64_t id) {
    for (auto& t : tasks_) {
        if (t->owner == &owner && t->id == id && t->routine) Kill(*t);
    }
}

void Scheduler::StopRoutines(const Behaviour& owner) {
    for (auto& t : tasks_) {
        if (t->owner == &owner && t->routine) Kill(*t);
    }
}

void Scheduler::StopAll(const Behaviour& owner) {
    for (auto& t : tasks_) {
        if (t->owner == &owner) Kill(*t);
    }
}

void Scheduler::StopRoutinesOn(const Node& node) {
    for (auto& t : tasks_) {
        if (!t->dead && t->routine && t->owner->node() == &node) Kill(*t);
    }
}

void Scheduler::AddCall(Behaviour& owner, std::string name, double delay,
                        std::function<void()> call) {
    if (!call) return;
    auto task = std::make_unique<Task>();
    task->owner = &owner;
    task->routine = false;
    task->name = std::move(name);
    task->call = std::move(call);
    Task& added = Add(std::move(task));
    SetWait(added, {WaitKind::GameTime, delay});
}

void Scheduler::CancelCall(const Behaviour& owner, const std::string& name) {
    for (auto& t : tasks_) {
        if (t->owner == &owner && t->call && t->name == name) Kill(*t);
    }
}

bool Scheduler::HasCall(const Behaviour& owner, const std::string& name) const {
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& t) {
        return !t->dead && t->owner == &owner && t->call && t->name == name;
    });
}

std::size_t Scheduler::RunningRoutineCount() const {
    return static_cast<std::size_t>(std::count_if(
        tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->dead && t->routine; }));
}

void Scheduler::SetWait(Task& task, const WaitRequest& wait) {
    const Time& time = clock_.time();
    task.wait = wait.kind;
    if (wait.kind == WaitKind::EndOfFrame) endOfFrameWaits_ = true;
    task.setFrame = time.frame;
    task.setPhase = clock_.phase();
    switch (wait.kind) {
        case WaitKind::GameTime:
            task.due = time.gameTime + std::max(0.0, wait.seconds);
            break;
        case WaitKind::RealTime:
            task.due = time.realTime + std::max(0.0, wait.seconds);
            break;
        default:
            task.due = 0.0;
            break;
    }
    waits_[task.index] = {task.due, task.setFrame, task.wait};
}

bool Scheduler::Due(const Task& task, bool endOfFrame) const {
    if (task.dead || task.running) return false;
    const Time& time = clock_.time();
    bool due = false;
    if (task.wait == WaitKind::EndOfFrame) {
        // Due at this frame's end if it was asked for before the end-of-frame phase began.
        due = endOfFrame && (task.setFrame < time.frame || task.setPhase < FramePhase::EndOfFrame);
    } else if (!endOfFrame && task.setFrame < time.frame) {
        // A wait never ends in the frame it began.
        switch (task.wait) {
            case WaitKind::GameTime:
                due = time.gameTime + kTimeEpsilon >= task.due;
                break;
            case WaitKind::RealTime:
                due = time.realTime + kTimeEpsilon >= task.due;
                break;
            case WaitKind::NextFrame:
                due = true;
                break;
            default:
                break;
        }
    }
    // The owner is looked at last: most tasks are not due, and it lies elsewhere in memory.
    return due && !task.owner->destroyed_;
}

void Scheduler::Resume(Task& task) {
    // Not due again until it waits anew.
    waits_[task.index].kind = WaitKind::None;
    if (task.call) {
        task.dead = true;
        died_ = true;
        if (trace_.enabled())
            trace_.Write("invoke", {{"node", task.owner->node()->Path()}, {"name", task.name}});
        auto call = std::move(task.call);
        task.call = nullptr;
        call();
        return;
    }
    task.running = true;
    while (!task.stack.empty()) {
        Routine::Handle h = task.stack.back();
        h.resume();
        if (task.dead) break;  // the routine switched its own node off or stopped itself
        if (h.done()) {
            h.destroy();
            task.stack.pop_back();
            continue;  // the awaiting parent goes on at once
        }
        auto& promise = h.promise();
        if (promise.wait.kind == WaitKind::Child) {
            Routine::Handle child = promise.child;
            promise.child = {};
            promise.wait = {};
            task.stack.push_back(child);
            continue;
        }
        SetWait(task, promise.wait);
        promise.wait = {};
        break;
    }
    task.running = false;
    if (task.stack.empty()) task.dead = true;
    if (task.dead) Kill(task);
}

void Scheduler::Kill(Task& task) {
    task.dead = true;
    died_ = true;
    if (task.index < waits_.size()) waits_[task.index].kind = WaitKind::None;
    if (task.running) return;  // destroyed when its current step returns
    for (auto it = task.stack.rbegin(); it != task.stack.rend(); ++it) it->destroy();
    task.stack.clear();
    task.call = nullptr;
}

void Scheduler::Compact() {
    if (!died_) return;
    died_ = false;
    // A task still running when it died is kept, and goes at a later compaction.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        Task& t = *tasks_[i];
        if (t.dead && !t.running) continue;
        if (t.dead) died_ = true;
        if (kept != i) {
            tasks_[kept] = std::move(tasks_[i]);
            waits_[kept] = waits_[i];
        }
        tasks_[kept]->index = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    tasks_.resize(kept);
    waits_.resize(kept);
}

void Scheduler::Run(bool endOfFrame) {
    const std::size_t count = tasks_.size();
    if (endOfFrame) {
        // Nothing to do unless some routine waits for the end of a frame.
        if (!endOfFrameWaits_) return;
        endOfFrameWaits_ = false;
        for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
            Task* t = tasks_[i].get();
            if (!Due(*t, true)) {
                // Still waiting for a later frame's end: the next end-of-frame pass looks again.
                if (!t->dead && t->wait == WaitKind::EndOfFrame) endOfFrameWaits_ = true;
                continue;
            }
            Resume(*t);
        }
        return;
    }
    // The compact table tells which tasks may be due; the task itself is looked at only then.
    const Time& time = clock_.time();
    const double gameNow = time.gameTime + kTimeEpsilon;
    const double realNow = time.realTime + kTimeEpsilon;
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        const Wait w = waits_[i];
        if (w.after >= time.frame) continue;
        bool maybe = false;
        switch (w.kind) {
            case WaitKind::NextFrame:
                maybe = true;
                break;
            case WaitKind::GameTime:
                maybe = gameNow >= w.at;
                break;
            case WaitKind::RealTime:
                maybe = realNow >= w.at;
                break;
            default:
                break;
        }
        if (!maybe) continue;
        // The table holds exactly what the task's wait asks for, and nothing for a dead or
        // running task: only the owner is left to look at.
        Task* t = tasks_[i].get();
        if (!t->owner->destroyed_) Resume(*t);
    }
}

}  // namespace engine
