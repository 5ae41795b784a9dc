#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/engine/Component.h"
#include "platform/engine/PointerEvent.h"
#include "platform/engine/Routine.h"

namespace engine {

class Collider2D;

using RoutineId = std::uint64_t;

// A scripted component. The engine calls its moments in the frame order of the design:
// wake (once, when the node first becomes active in the hierarchy, even while disabled),
// enable/disable, start (once, before its first frame tick), frame tick, end-of-frame step,
// physics tick, trigger contact, pointer events, destroy. A disabled behaviour, or one on an
// inactive node, gets no tick and no pointer event.
class Behaviour : public Component {
  public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Timed routines, owned by this behaviour; they die when its node is switched off, when it
    // is destroyed or when its scene is replaced. The routine runs at once up to its first wait.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Delayed call of one of this behaviour's own operations, after a game-time delay. It
    // survives the node being switched off and dies with the behaviour. `name` is the
    // operation's name, for the trace.
    void Invoke(std::string name, double delay, std::function<void()> call);
    // The same for an operation exposed under `name` (see Expose).
    void Invoke(const std::string& name, double delay);
    void CancelInvoke(const std::string& name);
    bool IsInvoking(const std::string& name) const;

    // Operations callable by name: clip events and scene-asset bindings use these.
    bool CallOperation(const std::string& name);
    bool HasOperation(const std::string& name) const { return operations_.count(name) != 0; }

    // Pointer events that this behaviour wants; the event system delivers only these.
    virtual unsigned PointerEvents() const { return kPointerNone; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    // A behaviour that does not override a tick is called once for it and then left out of that
    // tick's walk: the base steps below note that they ran. An override never calls them.
    virtual void Update() { plainTicks_ |= kTickUpdate; }
    virtual void LateUpdate() { plainTicks_ |= kTickLate; }
    virtual void FixedUpdate() { plainTicks_ |= kTickFixed; }
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnDestroy() {}

  protected:
    Behaviour() = default;
    void Expose(std::string name, std::function<void()> operation);

  private:
    friend class Engine;
    friend class Scheduler;
    friend class Node;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;
    std::uint32_t registryIndex_ = 0;
    // The ticks whose base (empty) step ran, and where this behaviour stands in each tick's list.
    static constexpr unsigned kTickUpdate = 1, kTickLate = 2, kTickFixed = 4;
    unsigned plainTicks_ = 0;
    std::uint32_t tickIndex_[3] = {0, 0, 0};
    std::unordered_map<std::string, std::function<void()>> operations_;
};

}  // namespace engine
