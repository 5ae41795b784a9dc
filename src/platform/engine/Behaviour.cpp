/*
 * Forwards a behaviour's coroutines and delayed calls to the engine, passing itself as their
 * owner, and keeps the table of operations callable by name. Scheduling needs a behaviour that the
 * engine can be reached from.
 */
#include "platform/engine/Behaviour.h"

#include <spdlog/spdlog.h>

#include "platform/engine/Engine.h"

namespace engine {

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without a node there is no engine to tell yet, so just the flag changes.
    if (node()) engine().OnBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && node() && node()->activeInHierarchy();
}

RoutineId Behaviour::StartCoroutine(Routine routine) {
    return engine().StartRoutine(*this, std::move(routine));
}
void Behaviour::StopCoroutine(RoutineId id) { engine().StopRoutine(*this, id); }
void Behaviour::StopAllCoroutines() { engine().StopRoutines(*this); }

void Behaviour::Invoke(std::string name, double delay, std::function<void()> call) {
    engine().AddDelayedCall(*this, std::move(name), delay, std::move(call));
}

void Behaviour::Invoke(const std::string& name, double delay) {
    // The name is looked up now, not when the delay ends, so the operation must be exposed before
    // this call; an unknown name is logged and nothing is scheduled.
    auto it = operations_.find(name);
    if (it == operations_.end()) {
        spdlog::warn("{}: no operation named '{}' to call later", node()->Path(), name);
        return;
    }
    engine().AddDelayedCall(*this, name, delay, it->second);
}

void Behaviour::CancelInvoke(const std::string& name) { engine().CancelDelayedCall(*this, name); }
bool Behaviour::IsInvoking(const std::string& name) const {
    return engine().HasDelayedCall(*this, name);
}

void Behaviour::Expose(std::string name, std::function<void()> operation) {
    // Exposing a name again replaces the earlier operation.
    operations_[std::move(name)] = std::move(operation);
}

bool Behaviour::CallOperation(const std::string& name) {
    auto it = operations_.find(name);
    // False tells the caller that no such operation exists; it says nothing about how one that ran
    // turned out.
    if (it == operations_.end()) return false;
    auto op = it->second;  // the operation may expose or replace operations
    op();
    return true;
}

}  // namespace engine
