#include "platform/engine/Engine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/engine/AudioSource.h"
#include "platform/engine/ByteScan.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/InputRecorder.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
template <typename T>
void EraseValue(std::vector<T*>& v, const T* value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}

// Drops the freed (null) entries of one of the engine's lists, keeping the byte beside each
// entry in step and telling each entry where it now stands (`place` names its index field).
template <typename T, typename Place>
void CompactListed(std::vector<T*>& list, std::vector<std::uint8_t>& bytes, Place place) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[kept] = list[i];
        bytes[kept] = bytes[i];
        place(*list[kept]) = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    list.resize(kept);
    bytes.resize(kept);
}
}  // namespace

Engine::Engine() {
    sceneRoot_ = std::make_unique<Node>(*this, "<scene>");
    sceneRoot_->isContainer_ = true;
    sceneRoot_->SetActiveInHierarchy(true);
    persistentRoot_ = std::make_unique<Node>(*this, "<persistent>");
    persistentRoot_->isContainer_ = true;
    persistentRoot_->SetActiveInHierarchy(true);
    screen_.SetSize(1920, 1080);
}

Engine::~Engine() {
    scheduler_.StopEverything();
    for (Node* root : {sceneRoot_.get(), persistentRoot_.get()}) {
        for (const auto& child : root->children()) FreeNodeTree(child.get());
    }
    sceneRoot_.reset();
    persistentRoot_.reset();
}

// ---------------------------------------------------------------------------------------------
// Node registry

NodeHandle Engine::RegisterNode(Node* node) { return nodes_.Register(node); }

void Engine::UnregisterNode(Node* node) {
    if (nodes_.Unregister(node, node->handle())) NoteTreeChanged();
}

Node* Engine::Resolve(NodeHandle h) const { return nodes_.Resolve(h); }

// ---------------------------------------------------------------------------------------------
// Components and activation

void Engine::OnComponentAttached(Node& node, Component& component) {
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        b->registryIndex_ = static_cast<std::uint32_t>(behaviours_.size());
        behaviours_.push_back(b);
        for (int t = 0; t < 3; ++t) {
            b->tickIndex_[t] = static_cast<std::uint32_t>(ticking_[t].size());
            ticking_[t].push_back(b);
            tickingOn_[t].push_back(node.activeInHierarchy_ ? 1 : 0);
        }
        if (node.activeInHierarchy()) ActivateBehaviour(*b);
    } else if (auto* c = dynamic_cast<Collider2D*>(&component)) {
        contactPass_.Add(*c, node);
        ++node.colliderCount_;
    } else if (auto* p = dynamic_cast<ClipPlayer*>(&component)) {
        clips_.Add(*p);
    } else if (auto* a = dynamic_cast<AudioSource*>(&component)) {
        audioSources_.push_back(a);
        if (node.activeInHierarchy() && a->playOnAwake()) a->Play();
    } else if (auto* d = dynamic_cast<InputDispatcher*>(&component)) {
        pointers_.AddDispatcher(d);
    }
}

void Engine::OnComponentDetached(Component& component) {
    if (auto* b = dynamic_cast<Behaviour*>(&component)) {
        if (b->registryIndex_ < behaviours_.size() && behaviours_[b->registryIndex_] == b) {
            behaviours_[b->registryIndex_] = nullptr;
            behavioursDirty_ = true;
        }
        for (int t = 0; t < 3; ++t) {
            const std::uint32_t at = b->tickIndex_[t];
            if (at < ticking_[t].size() && ticking_[t][at] == b) {
                ticking_[t][at] = nullptr;
                tickingOn_[t][at] = 0;
            }
        }
        std::replace(pendingStarts_.begin(), pendingStarts_.end(), b,
                     static_cast<Behaviour*>(nullptr));
        scheduler_.StopAll(*b);
    } else if (auto* c = dynamic_cast<Collider2D*>(&component)) {
        if (c->slot_ != Collider2D::kNoSlot && c->node()->colliderCount_ > 0)
            --c->node()->colliderCount_;
        contactPass_.Remove(*c);
    } else if (auto* p = dynamic_cast<ClipPlayer*>(&component)) {
        clips_.Remove(*p);
    } else if (auto* a = dynamic_cast<AudioSource*>(&component)) {
        EraseValue(audioSources_, a);
    } else if (auto* d = dynamic_cast<InputDispatcher*>(&component)) {
        pointers_.RemoveDispatcher(d);
    }
}

void Engine::ActivateBehaviour(Behaviour& b) {
    Node* n = b.node();
    if (!b.awoken_) {
        b.awoken_ = true;
        b.Awake();
        if (!n->activeInHierarchy() || b.destroyed_) return;
    }
    if (b.enabled_ && !b.enabledCalled_) {
        b.enabledCalled_ = true;
        b.OnEnable();
        if (!b.started_ && !b.startQueued_) {
            b.startQueued_ = true;
            pendingStarts_.push_back(&b);
        }
    }
}

void Engine::OnNodeActivated(Node& node) {
    // Index loop: a wake step may add components to its own node.
    for (std::size_t i = 0; i < node.components_.size(); ++i) {
        Component* c = node.components_[i].get();
        if (auto* b = c->asBehaviour_) {
            ActivateBehaviour(*b);
        } else if (auto* a = dynamic_cast<AudioSource*>(c)) {
            if (a->playOnAwake()) a->Play();
        }
        if (!node.activeInHierarchy()) return;
    }
}

void Engine::OnNodeDeactivated(Node& node) {
    bool hadBehaviour = false;
    for (const auto& c : node.components_) {
        if (auto* b = c->asBehaviour_) {
            hadBehaviour = true;
            if (b->enabledCalled_) {
                b->enabledCalled_ = false;
                b->OnDisable();
            }
        } else if (auto* p = dynamic_cast<ClipPlayer*>(c.get())) {
            p->Stop();
        } else if (auto* a = dynamic_cast<AudioSource*>(c.get())) {
            a->Stop();
        }
    }
    if (hadBehaviour) {
        // Routines of behaviours on nodes that are no longer visible die now and never resume.
        scheduler_.StopRoutinesOn(node);
    }
    pointers_.ReleaseFrom(node);
}

void Engine::OnBehaviourEnabledChanged(Behaviour& b) {
    if (!b.node()->activeInHierarchy() || b.destroyed_) return;
    if (b.enabled_) {
        ActivateBehaviour(b);
    } else if (b.enabledCalled_) {
        b.enabledCalled_ = false;
        b.OnDisable();
    }
}

void Engine::CallStart(Behaviour& b) {
    b.startQueued_ = false;
    if (b.started_ || b.destroyed_) return;
    if (!b.isActiveAndEnabled()) return;  // queued again when it is enabled
    b.started_ = true;
    b.Start();
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    scenes_.Register(name, std::move(builder));
}

std::vector<std::string> Engine::SceneNames() const { return scenes_.Names(); }

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        spdlog::error("no scene named '{}'", name);
        return false;
    }
    scenes_.Request(name);
    return true;
}

bool Engine::LoadSceneNow(const std::string& name) {
    if (!HasScene(name)) {
        spdlog::error("no scene named '{}'", name);
        return false;
    }
    scenes_.ClearRequest();
    ReplaceScene(name);
    return true;
}

void Engine::ReplaceScene(const std::string& name) {
    // Everything that is not persistent goes, with its destroy steps.
    for (const auto& child : sceneRoot_->children()) Destroy(child.get());
    FreeDestroyed();
    pointers_.Release();
    scenes_.SetActive(name);
    trace_.Write("scene", {{"name", name}});
    // Build the tree switched off, then switch it on: wake and enable run over the whole new
    // tree, in tree order, after every node of it exists.
    sceneRoot_->SetActiveInHierarchy(false);
    scenes_.Builder(name)(*sceneRoot_);
    sceneRoot_->SetActiveInHierarchy(false);
    // A wake step may move its node to the persistent root, so walk a snapshot of the roots.
    std::vector<NodeHandle> roots;
    for (const auto& child : sceneRoot_->children_) roots.push_back(child->handle());
    for (NodeHandle h : roots) {
        Node* child = Resolve(h);
        if (!child) continue;
        if (child->activeSelf_ && !child->activeInHierarchy_) {
            sceneRoot_->SetActiveInHierarchy(true);
            child->SetHierarchyActive(true);
        }
    }
    sceneRoot_->SetActiveInHierarchy(true);
}

void Engine::MarkPersistent(Node* node) {
    if (!node || node->persistent()) return;
    node->SetParent(persistentRoot_.get());
}

void Engine::Destroy(Node* node) {
    if (!node || node->destroyed_ || node->isContainer_) return;
    node->SetHierarchyActive(false);
    std::function<void(Node&)> mark = [&](Node& n) {
        n.destroyed_ = true;
        for (const auto& c : n.components_) {
            if (auto* b = c->asBehaviour_) b->destroyed_ = true;
        }
        for (const auto& child : n.children_) mark(*child);
    };
    mark(*node);
    destroyQueue_.push_back(node->handle());
}

void Engine::FreeNodeTree(Node* node) {
    for (const auto& child : node->children_) FreeNodeTree(child.get());
    for (const auto& c : node->components_) {
        if (auto* b = c->asBehaviour_) {
            scheduler_.StopAll(*b);
            if (b->awoken_) b->OnDestroy();  // only what once woke gets its destroy step
        }
    }
}

void Engine::FreeDestroyed() {
    while (!destroyQueue_.empty()) {
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (NodeHandle h : queue) {
            Node* node = Resolve(h);
            if (!node || !node->parent_) continue;
            FreeNodeTree(node);
            auto owned = node->parent_->DetachChild(node);
            owned.reset();
        }
    }
    if (behavioursDirty_) {
        behavioursDirty_ = false;
        std::erase(behaviours_, nullptr);
        for (std::size_t i = 0; i < behaviours_.size(); ++i)
            behaviours_[i]->registryIndex_ = static_cast<std::uint32_t>(i);
        std::erase(pendingStarts_, nullptr);
        for (int t = 0; t < 3; ++t) {
            CompactListed(ticking_[t], tickingOn_[t],
                          [t](Behaviour& b) -> std::uint32_t& { return b.tickIndex_[t]; });
        }
    }
    contactPass_.Compact();
    clips_.Compact();
    scheduler_.Compact();
}

Node* Engine::FindPath(std::string_view path) const {
    if (Node* n = sceneRoot_->Find(path)) return n;
    return persistentRoot_->Find(path);
}

namespace {
// The walk's path from the root: the child lists and the next index in each, on the stack up to a
// depth that real scenes never reach, on the heap beyond.
class WalkStack {
  public:
    using Children = std::vector<std::unique_ptr<Node>>;
    struct Level {
        const Children* children;
        std::size_t next;
    };
    bool empty() const { return size_ == 0; }
    Level& back() { return size_ <= kInline ? inline_[size_ - 1] : spill_[size_ - 1 - kInline]; }
    void push(const Children* c) {
        if (size_ < kInline) {
            inline_[size_] = {c, 0};
        } else {
            spill_.push_back({c, 0});
        }
        ++size_;
    }
    void pop() {
        if (size_ > kInline) spill_.pop_back();
        --size_;
    }

  private:
    static constexpr std::size_t kInline = 32;
    Level inline_[kInline];
    std::vector<Level> spill_;
    std::size_t size_ = 0;
};

// Pre-order over the active descendants of `root`; false once `visit` said stop. A child list is
// read by index against its length each time.
bool WalkActive(Node& root, const std::function<bool(Node&)>& visit) {
    WalkStack stack;
    stack.push(&root.children());
    while (!stack.empty()) {
        WalkStack::Level& level = stack.back();
        if (level.next >= level.children->size()) {
            stack.pop();
            continue;
        }
        Node& child = *(*level.children)[level.next++];
        if (!child.activeInHierarchy()) continue;
        if (!visit(child)) return false;
        stack.push(&child.children());
    }
    return true;
}
}  // namespace

void Engine::VisitActive(const std::function<bool(Node&)>& visit) const {
    if (WalkActive(*sceneRoot_, visit)) WalkActive(*persistentRoot_, visit);
}

// ---------------------------------------------------------------------------------------------
// Routines and delayed calls

RoutineId Engine::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine) return 0;
    if (!owner.node()->activeInHierarchy() || owner.destroyed_) {
        spdlog::warn("routine not started: '{}' is not active", owner.node()->Path());
        return 0;
    }
    return scheduler_.Start(owner, std::move(routine));
}

void Engine::StopRoutine(Behaviour& owner, RoutineId id) { scheduler_.Stop(owner, id); }

void Engine::StopRoutines(Behaviour& owner) { scheduler_.StopRoutines(owner); }

void Engine::AddDelayedCall(Behaviour& owner, std::string name, double delay,
                            std::function<void()> call) {
    scheduler_.AddCall(owner, std::move(name), delay, std::move(call));
}

void Engine::CancelDelayedCall(Behaviour& owner, const std::string& name) {
    scheduler_.CancelCall(owner, name);
}

bool Engine::HasDelayedCall(const Behaviour& owner, const std::string& name) const {
    return scheduler_.HasCall(owner, name);
}

std::size_t Engine::RunningRoutineCount() const { return scheduler_.RunningRoutineCount(); }

// ---------------------------------------------------------------------------------------------
// The frame

// What a routine or delayed call waits for, added to its owner's node.
void Engine::TaskStates(std::vector<std::uint64_t>& bySlot) const {
    bySlot.assign(nodes_.size(), 0);
    scheduler_.ForEachWaiting([&](const Behaviour& owner, WaitKind wait, double due, bool routine,
                                  const std::string& name) {
        const std::uint32_t slot = owner.node()->handle().index;
        // The task's wait, folded into what its node's other tasks gave.
        bySlot[slot] = TaskState(bySlot[slot], wait, due, routine, name);
    });
}

void Engine::Step(double realDeltaSeconds) {
    BeginFrame(realDeltaSeconds);
    clock_.SetPhase(FramePhase::Physics);
    RunPhysics();
    clock_.SetPhase(FramePhase::Pointers);
    DispatchPointers();
    clock_.SetPhase(FramePhase::Starts);
    RunStarts();
    clock_.SetPhase(FramePhase::Ticks);
    RunTick(kUpdate);
    clock_.SetPhase(FramePhase::Routines);
    scheduler_.Run(false);
    clock_.SetPhase(FramePhase::Clips);
    AdvanceClips();
    clock_.SetPhase(FramePhase::EndOfFrame);
    RunTick(kLateUpdate);
    scheduler_.Run(true);
    clock_.SetPhase(FramePhase::Cleanup);
    FreeDestroyed();
    PerformSceneLoad();
    if (stateHashing_ || recorder_) EndFrameState();
    clock_.SetPhase(FramePhase::Idle);
}

void Engine::EndFrameState() {
    if (stateHashing_) {
        ComputeStateHash();
        if (traceHashes_) trace_.Write("state", {{"hash", HashText(stateHash_)}});
    }
    if (recorder_) recorder_->Ended();
}

void Engine::SetTimeScale(double s) {
    if (clock_.SetTimeScale(s)) trace_.Write("timescale", {{"value", clock_.time().timeScale}});
}

void Engine::RunFor(double seconds) {
    const Time& time = clock_.time();
    const double gameEnd = time.gameTime + seconds;
    const double realEnd = time.realTime + seconds;
    // Game time stands still at time scale 0; the span then passes in real time, so running a
    // paused game ends instead of stepping for ever.
    auto over = [&] {
        if (time.gameTime + kTimeEpsilon >= gameEnd) return true;
        return time.timeScale == 0.0 && time.realTime + kTimeEpsilon >= realEnd;
    };
    do {
        StepFixed();
    } while (!over());
}

void Engine::BeginFrame(double realDt) {
    realDt = clock_.Advance(realDt);
    const Time& time = clock_.time();
    trace_.SetClock(time.gameTime, time.realTime, time.frame);
    // What other threads finished since the last frame arrives first, on this thread.
    mainThread_->SetClock(time.realTime);
    mainThread_->Drain();
    input_.Sample(screen_);
    if (recorder_) recorder_->Sampled(realDt);
    for (bool focused : input_.frameFocus()) application_.SetFocused(focused);
    for (std::size_t i = 0; i < audioSources_.size(); ++i) {
        if (audioSources_[i]->node()->activeInHierarchy()) audioSources_[i]->Advance(realDt);
    }
}

void Engine::RunPhysics() {
    while (clock_.TakePhysicsTick()) {
        RunTick(kFixedUpdate);
        DetectContacts();
    }
}

void Engine::DetectContacts() {
    std::vector<ContactPass::Entered>& entries = entered_;
    entries.clear();
    contactPass_.Detect(entries);
    if (entries.empty()) return;
    std::vector<std::pair<NodeHandle, NodeHandle>> entered;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> enteredIds;
    for (const ContactPass::Entered& e : entries) {
        entered.push_back({e.first->node()->handle(), e.second->node()->handle()});
        enteredIds.push_back({e.first->id(), e.second->id()});
    }
    // A node switched on after a frame's start steps is reached by the next frame's physics step
    // before its own start step. The pending starts then run first, in their order, so every
    // contact meets a started behaviour.
    const auto awaitsStart = [](const Collider2D* p) {
        for (const auto& c : p->node()->components_) {
            auto* b = c->asBehaviour_;
            if (b && !b->started_ && b->isActiveAndEnabled()) return true;
        }
        return false;
    };
    const bool startsFirst =
        std::any_of(entries.begin(), entries.end(), [&](const ContactPass::Entered& e) {
            return awaitsStart(e.first) || awaitsStart(e.second);
        });
    if (startsFirst) RunStarts();
    // Contacts are delivered after detection, so a reaction that moves or switches nodes cannot
    // change which pairs entered in this tick. A node freed or switched off meanwhile gets nothing.
    auto colliderOf = [&](Node* n, std::uint64_t id) -> Collider2D* {
        for (const auto& c : n->components_) {
            if (auto* col = c->asCollider_; col && col->id() == id) return col;
        }
        return nullptr;
    };
    for (std::size_t k = 0; k < entered.size(); ++k) {
        for (int side = 0; side < 2; ++side) {
            Node* self = Resolve(side == 0 ? entered[k].first : entered[k].second);
            Node* other = Resolve(side == 0 ? entered[k].second : entered[k].first);
            if (!self || !other || !self->activeInHierarchy() || !other->activeInHierarchy())
                continue;
            Collider2D* otherCollider =
                colliderOf(other, side == 0 ? enteredIds[k].second : enteredIds[k].first);
            if (!otherCollider || !otherCollider->Live()) continue;
            for (std::size_t i = 0; i < self->components_.size(); ++i) {
                auto* b = self->components_[i]->asBehaviour_;
                if (b && b->started_ && b->isActiveAndEnabled()) {
                    b->OnTriggerEnter2D(*otherCollider);
                }
            }
        }
    }
}

void Engine::RunStarts() {
    while (!pendingStarts_.empty()) {
        auto batch = std::move(pendingStarts_);
        pendingStarts_.clear();
        for (Behaviour* b : batch) {
            if (b) CallStart(*b);
        }
    }
}

// A moved node's colliders are placed again at the next physics tick.
void Engine::NoteColliderNodeMoved(const Node& node) {
    for (const auto& c : node.components_) {
        if (const Collider2D* collider = c->asCollider_;
            collider && collider->slot_ != Collider2D::kNoSlot)
            contactPass_.NoteMoved(*collider);
    }
}

void Engine::NoteNodeActive(Node& node, bool on) {
    for (const auto& c : node.components_) {
        if (Collider2D* collider = c->asCollider_) {
            if (collider->slot_ != Collider2D::kNoSlot) contactPass_.NoteNodeActive(*collider, on);
            continue;
        }
        Behaviour* b = c->asBehaviour_;
        if (!b) continue;
        for (int t = 0; t < 3; ++t) {
            const std::uint32_t at = b->tickIndex_[t];
            if (at < ticking_[t].size() && ticking_[t][at] == b) tickingOn_[t][at] = on ? 1 : 0;
        }
    }
}

// One tick over the behaviours in registration order; those added meanwhile wait for the next.
// Calling a base step does nothing but note it, so leaving such a behaviour out afterwards changes
// nothing: its slot is cleared (and compacted with the registry).
void Engine::RunTick(Tick tick) {
    static constexpr unsigned kBit[3] = {Behaviour::kTickUpdate, Behaviour::kTickLate,
                                         Behaviour::kTickFixed};
    std::vector<Behaviour*>& list = ticking_[tick];
    std::vector<std::uint8_t>& on = tickingOn_[tick];
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count && i < list.size(); ++i) {
        // Straight to the next entry whose node is on.
        i = NextSet(on, i, count);
        if (i >= count) break;
        Behaviour* b = list[i];
        if (!b || !b->started_ || !b->enabled_ || b->destroyed_ || !b->node()->activeInHierarchy_)
            continue;
        switch (tick) {
            case kUpdate:
                b->Update();
                break;
            case kLateUpdate:
                b->LateUpdate();
                break;
            case kFixedUpdate:
                b->FixedUpdate();
                break;
        }
        // The step may have added behaviours (the list may have moved) but frees none.
        if ((b->plainTicks_ & kBit[tick]) && list[i] == b) {
            list[i] = nullptr;
            on[i] = 0;
            behavioursDirty_ = true;
        }
    }
}

void Engine::AdvanceClips() { clips_.Advance(clock_.time().deltaTime); }

void Engine::PerformSceneLoad() {
    const std::string name = scenes_.TakeRequest();
    if (!name.empty()) ReplaceScene(name);
}

// ---------------------------------------------------------------------------------------------
// Pointer events

void Engine::DispatchPointers() {
    for (const RawPointer& raw : input_.frameEvents()) pointers_.Dispatch(raw);
}

}  // namespace engine
