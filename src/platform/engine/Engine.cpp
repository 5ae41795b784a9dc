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
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/InputDispatcher.h"
#include "platform/engine/InputRecorder.h"
#include "platform/engine/Log.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-9;

std::uint64_t PairKey(std::uint64_t a, std::uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) | (b & 0xffffffffu);
}

template <typename T>
void EraseValue(std::vector<T*>& v, const T* value) {
    auto it = std::find(v.begin(), v.end(), value);
    if (it != v.end()) v.erase(it);
}

// The first index from `from` below `count` whose byte is set, or `count`: the byte at `from`
// is looked at in place (a run of entries that are on costs no call), a run of zeros is skipped
// by memchr.
std::size_t NextSet(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
    if (from >= count || bytes[from]) return from;
    const void* next = std::memchr(bytes.data() + from, 1, count - from);
    return next ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes.data())
                : count;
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

// A started routine (a stack of coroutine frames: the routine and the sub-routines it awaits)
// or a delayed call. Both are kept in start order.
struct Engine::Task {
    // What the routine phase reads of every task, due or not, comes first.
    WaitKind wait = WaitKind::None;
    FramePhase setPhase = FramePhase::Idle;
    bool routine = true;
    bool dead = false;
    bool running = false;
    double due = 0.0;
    std::uint64_t setFrame = 0;
    Behaviour* owner = nullptr;
    RoutineId id = 0;
    std::vector<Routine::Handle> stack;  // empty for a delayed call
    std::string name;                    // delayed call: the operation's name
    std::function<void()> call;
    bool isRoutine() const { return routine; }
};

// A collider taking part in this physics tick, placed in the world once for all its pairs. It is
// complete before the constructor, which makes (and on a throw destroys) the engine's list of them.
struct Engine::PlacedCollider {
    Collider2D* collider;
    const Node* node;  // its node, so that the sweep need not look at the collider
    std::uint64_t id;
    Collider2D::WorldShape shape;
    float left;
    float right;
};

Engine::Engine() {
    slots_.reserve(1024);
    slots_.push_back({});  // index 0 is never used, so a zero handle resolves to nothing
    sceneRoot_ = std::make_unique<Node>(*this, "<scene>");
    sceneRoot_->isContainer_ = true;
    sceneRoot_->SetActiveInHierarchy(true);
    persistentRoot_ = std::make_unique<Node>(*this, "<persistent>");
    persistentRoot_->isContainer_ = true;
    persistentRoot_->SetActiveInHierarchy(true);
    screen_.SetSize(1920, 1080);
}

Engine::~Engine() {
    for (auto& t : tasks_) KillTask(*t);
    tasks_.clear();
    for (Node* root : {sceneRoot_.get(), persistentRoot_.get()}) {
        for (const auto& child : root->children()) FreeNodeTree(child.get());
    }
    sceneRoot_.reset();
    persistentRoot_.reset();
}

// ---------------------------------------------------------------------------------------------
// Node registry

NodeHandle Engine::RegisterNode(Node* node) {
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].node = node;
    return {index, slots_[index].generation};
}

void Engine::UnregisterNode(Node* node) {
    NodeHandle h = node->handle();
    if (h.index >= slots_.size() || slots_[h.index].node != node) return;
    slots_[h.index].node = nullptr;
    ++slots_[h.index].generation;
    NoteTreeChanged();
    freeSlots_.push_back(h.index);
}

Node* Engine::Resolve(NodeHandle h) const {
    if (!h || h.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[h.index];
    return s.generation == h.generation ? s.node : nullptr;
}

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
        c->slot_ = static_cast<std::uint32_t>(colliders_.size());
        colliders_.push_back(c);
        colliderNodes_.push_back(&node);
        colliderShapes_.push_back(c->placing());
        colliderLive_.push_back(c->enabled() && node.activeInHierarchy_ ? 1 : 0);
    } else if (auto* p = dynamic_cast<ClipPlayer*>(&component)) {
        p->slot_ = static_cast<std::uint32_t>(clipPlayers_.size());
        clipPlayers_.push_back(p);
        clipPlaying_.push_back(p->isPlaying() ? 1 : 0);
    } else if (auto* a = dynamic_cast<AudioSource*>(&component)) {
        audioSources_.push_back(a);
        if (node.activeInHierarchy() && a->playOnAwake()) a->Play();
    } else if (auto* d = dynamic_cast<InputDispatcher*>(&component)) {
        dispatchers_.push_back(d);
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
        for (auto& t : tasks_) {
            if (t->owner == b) KillTask(*t);
        }
    } else if (auto* c = dynamic_cast<Collider2D*>(&component)) {
        if (c->slot_ < colliders_.size() && colliders_[c->slot_] == c) {
            colliders_[c->slot_] = nullptr;
            colliderNodes_[c->slot_] = nullptr;
            colliderShapes_[c->slot_].gone = true;
            colliderLive_[c->slot_] = 0;
            collidersDirty_ = true;
        }
        c->slot_ = Collider2D::kNoSlot;
        std::erase_if(contacts_, [&](std::uint64_t key) {
            const std::uint64_t id = c->id() & 0xffffffffu;
            return (key >> 32) == id || (key & 0xffffffffu) == id;
        });
    } else if (auto* p = dynamic_cast<ClipPlayer*>(&component)) {
        if (p->slot_ < clipPlayers_.size() && clipPlayers_[p->slot_] == p) {
            clipPlayers_[p->slot_] = nullptr;
            clipPlaying_[p->slot_] = 0;
            clipsDirty_ = true;
        }
        p->slot_ = ClipPlayer::kNoSlot;
    } else if (auto* a = dynamic_cast<AudioSource*>(&component)) {
        EraseValue(audioSources_, a);
    } else if (auto* d = dynamic_cast<InputDispatcher*>(&component)) {
        EraseValue(dispatchers_, d);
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
        for (auto& t : tasks_) {
            if (!t->dead && t->isRoutine() && t->owner->node() == &node) KillTask(*t);
        }
    }
    if (pointer_.down && pointer_.target == node.handle()) pointer_ = {};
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
    scenes_[name] = std::move(builder);
}

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : scenes_) names.push_back(name);
    return names;
}

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        spdlog::error("no scene named '{}'", name);
        return false;
    }
    pendingScene_ = name;
    return true;
}

bool Engine::LoadSceneNow(const std::string& name) {
    if (!HasScene(name)) {
        spdlog::error("no scene named '{}'", name);
        return false;
    }
    pendingScene_.clear();
    ReplaceScene(name);
    return true;
}

void Engine::ReplaceScene(const std::string& name) {
    // Everything that is not persistent goes, with its destroy steps.
    for (const auto& child : sceneRoot_->children()) Destroy(child.get());
    FreeDestroyed();
    pointer_ = {};
    activeScene_ = name;
    trace_.Write("scene", {{"name", name}});
    // Build the tree switched off, then switch it on: wake and enable run over the whole new
    // tree, in tree order, after every node of it exists.
    sceneRoot_->SetActiveInHierarchy(false);
    scenes_.at(name)(*sceneRoot_);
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
            for (auto& t : tasks_) {
                if (t->owner == b) KillTask(*t);
            }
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
    if (collidersDirty_) {
        collidersDirty_ = false;
        CompactListed(colliders_, colliderLive_,
                      [](Collider2D& c) -> std::uint32_t& { return c.slot_; });
        std::erase(colliderNodes_, nullptr);
        std::erase_if(colliderShapes_, [](const Collider2D::Placing& p) { return p.gone; });
    }
    if (clipsDirty_) {
        clipsDirty_ = false;
        CompactListed(clipPlayers_, clipPlaying_,
                      [](ClipPlayer& c) -> std::uint32_t& { return c.slot_; });
    }
    CompactTasks();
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
    auto task = std::make_unique<Task>();
    task->id = nextTaskId_++;
    task->owner = &owner;
    task->stack.push_back(routine.Release());
    Task* raw = task.get();
    tasks_.push_back(std::move(task));
    RoutineId id = raw->id;
    ResumeTask(*raw);
    return id;
}

void Engine::StopRoutine(Behaviour& owner, RoutineId id) {
    for (auto& t : tasks_) {
        if (t->owner == &owner && t->id == id && t->isRoutine()) KillTask(*t);
    }
}

void Engine::StopRoutines(Behaviour& owner) {
    for (auto& t : tasks_) {
        if (t->owner == &owner && t->isRoutine()) KillTask(*t);
    }
}

void Engine::AddDelayedCall(Behaviour& owner, std::string name, double delay,
                            std::function<void()> call) {
    if (!call) return;
    auto task = std::make_unique<Task>();
    task->id = nextTaskId_++;
    task->owner = &owner;
    task->routine = false;
    task->name = std::move(name);
    task->call = std::move(call);
    SetTaskWait(*task, {WaitKind::GameTime, delay});
    tasks_.push_back(std::move(task));
}

void Engine::CancelDelayedCall(Behaviour& owner, const std::string& name) {
    for (auto& t : tasks_) {
        if (t->owner == &owner && t->call && t->name == name) KillTask(*t);
    }
}

bool Engine::HasDelayedCall(const Behaviour& owner, const std::string& name) const {
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& t) {
        return !t->dead && t->owner == &owner && t->call && t->name == name;
    });
}

std::size_t Engine::RunningRoutineCount() const {
    return std::count_if(tasks_.begin(), tasks_.end(),
                         [](const auto& t) { return !t->dead && t->isRoutine(); });
}

void Engine::SetTaskWait(Task& task, const WaitRequest& wait) {
    task.wait = wait.kind;
    if (wait.kind == WaitKind::EndOfFrame) endOfFrameWaits_ = true;
    task.setFrame = time_.frame;
    task.setPhase = phase_;
    switch (wait.kind) {
        case WaitKind::GameTime:
            task.due = time_.gameTime + std::max(0.0, wait.seconds);
            break;
        case WaitKind::RealTime:
            task.due = time_.realTime + std::max(0.0, wait.seconds);
            break;
        default:
            task.due = 0.0;
            break;
    }
}

bool Engine::TaskDue(const Task& task, bool endOfFrame) const {
    if (task.dead || task.running) return false;
    bool due = false;
    if (task.wait == WaitKind::EndOfFrame) {
        // Due at this frame's end if it was asked for before the end-of-frame phase began.
        due = endOfFrame && (task.setFrame < time_.frame || task.setPhase < FramePhase::EndOfFrame);
    } else if (!endOfFrame && task.setFrame < time_.frame) {
        // A wait never ends in the frame it began.
        switch (task.wait) {
            case WaitKind::GameTime:
                due = time_.gameTime + kTimeEpsilon >= task.due;
                break;
            case WaitKind::RealTime:
                due = time_.realTime + kTimeEpsilon >= task.due;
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

void Engine::ResumeTask(Task& task) {
    if (task.call) {
        task.dead = true;
        tasksDied_ = true;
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
        SetTaskWait(task, promise.wait);
        promise.wait = {};
        break;
    }
    task.running = false;
    if (task.stack.empty()) task.dead = true;
    if (task.dead) KillTask(task);
}

void Engine::KillTask(Task& task) {
    task.dead = true;
    tasksDied_ = true;
    if (task.running) return;  // destroyed when its current step returns
    for (auto it = task.stack.rbegin(); it != task.stack.rend(); ++it) it->destroy();
    task.stack.clear();
    task.call = nullptr;
}

void Engine::CompactTasks() {
    if (!tasksDied_) return;
    tasksDied_ = false;
    std::erase_if(tasks_, [](const auto& t) { return t->dead && !t->running; });
    // A task still running when it died is kept, and goes at a later compaction.
    tasksDied_ = std::any_of(tasks_.begin(), tasks_.end(), [](const auto& t) { return t->dead; });
}

void Engine::RunTasks(bool endOfFrame) {
    // The end-of-frame pass has nothing to do unless some routine waits for the end of a frame.
    if (endOfFrame) {
        if (!endOfFrameWaits_) return;
        endOfFrameWaits_ = false;
    }
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        Task* t = tasks_[i].get();
        if (!TaskDue(*t, endOfFrame)) {
            // Still waiting for a later frame's end: the next end-of-frame pass looks again.
            if (endOfFrame && !t->dead && t->wait == WaitKind::EndOfFrame) endOfFrameWaits_ = true;
            continue;
        }
        ResumeTask(*t);
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

// What a routine or delayed call waits for, added to its owner's node.
void Engine::TaskStates(std::vector<std::uint64_t>& bySlot) const {
    bySlot.assign(slots_.size(), 0);
    for (const auto& t : tasks_) {
        if (t->dead) continue;
        const std::uint32_t slot = t->owner->node()->handle().index;
        // The task's wait, folded into what its node's other tasks gave.
        bySlot[slot] = TaskState(bySlot[slot], t->wait, t->due, t->routine, t->name);
    }
}

void Engine::Step(double realDeltaSeconds) {
    BeginFrame(realDeltaSeconds);
    phase_ = FramePhase::Physics;
    RunPhysics();
    phase_ = FramePhase::Pointers;
    DispatchPointers();
    phase_ = FramePhase::Starts;
    RunStarts();
    phase_ = FramePhase::Ticks;
    RunTick(kUpdate);
    phase_ = FramePhase::Routines;
    RunTasks(false);
    phase_ = FramePhase::Clips;
    AdvanceClips();
    phase_ = FramePhase::EndOfFrame;
    RunTick(kLateUpdate);
    RunTasks(true);
    phase_ = FramePhase::Cleanup;
    FreeDestroyed();
    PerformSceneLoad();
    if (stateHashing_ || recorder_) EndFrameState();
    phase_ = FramePhase::Idle;
}

void Engine::EndFrameState() {
    if (stateHashing_) {
        ComputeStateHash();
        if (traceHashes_) trace_.Write("state", {{"hash", HashText(stateHash_)}});
    }
    if (recorder_) recorder_->Ended();
}

void Engine::SetTimeScale(double s) {
    const double scale = s < 0.0 ? 0.0 : s;
    if (scale == time_.timeScale) return;
    time_.timeScale = scale;
    trace_.Write("timescale", {{"value", scale}});
}

void Engine::RunFor(double seconds) {
    const double gameEnd = time_.gameTime + seconds;
    const double realEnd = time_.realTime + seconds;
    // Game time stands still at time scale 0; the span then passes in real time, so running a
    // paused game ends instead of stepping for ever.
    auto over = [&] {
        if (time_.gameTime + kTimeEpsilon >= gameEnd) return true;
        return time_.timeScale == 0.0 && time_.realTime + kTimeEpsilon >= realEnd;
    };
    do {
        StepFixed();
    } while (!over());
}

void Engine::BeginFrame(double realDt) {
    phase_ = FramePhase::Input;
    realDt = std::clamp(realDt, 0.0, Time::kMaxDeltaTime);
    ++time_.frame;
    time_.unscaledDeltaTime = realDt;
    time_.deltaTime = realDt * time_.timeScale;
    time_.realTime += realDt;
    if (time_.timeScale == 0.0) time_.heldTime += realDt;
    time_.gameTime += time_.deltaTime;
    physicsAccumulator_ += time_.deltaTime;
    trace_.SetClock(time_.gameTime, time_.realTime, time_.frame);
    // What other threads finished since the last frame arrives first, on this thread.
    mainThread_->SetClock(time_.realTime);
    mainThread_->Drain();
    input_.Sample(screen_);
    if (recorder_) recorder_->Sampled(realDt);
    for (bool focused : input_.frameFocus()) application_.SetFocused(focused);
    for (std::size_t i = 0; i < audioSources_.size(); ++i) {
        if (audioSources_[i]->node()->activeInHierarchy()) audioSources_[i]->Advance(realDt);
    }
}

void Engine::RunPhysics() {
    while (physicsAccumulator_ + kTimeEpsilon >= Time::kFixedDeltaTime) {
        physicsAccumulator_ -= Time::kFixedDeltaTime;
        RunTick(kFixedUpdate);
        DetectContacts();
    }
}

// Of the block of kSweepBlock colliders from `m` in sweep order, those whose left edge lies within
// `reach` and whose extent along y meets [bottom, top], one bit each.
unsigned Engine::SweepBlockMask(const SweepArrays& sw, std::size_t m, float reach, float bottom,
                                float top) {
    static_assert(kSweepBlock == 8);
#if defined(__SSE2__)
    const __m128 r = _mm_set1_ps(reach);
    const __m128 b = _mm_set1_ps(bottom);
    const __m128 t = _mm_set1_ps(top);
    unsigned mask = 0;
    for (std::size_t half = 0; half < 2; ++half) {
        const std::size_t at = m + 4 * half;
        const __m128 inReach = _mm_cmple_ps(_mm_loadu_ps(&sw.left[at]), r);
        const __m128 above = _mm_cmpge_ps(_mm_loadu_ps(&sw.top[at]), b);
        const __m128 below = _mm_cmple_ps(_mm_loadu_ps(&sw.bottom[at]), t);
        const __m128 meet = _mm_and_ps(inReach, _mm_and_ps(above, below));
        mask |= static_cast<unsigned>(_mm_movemask_ps(meet)) << (4 * half);
    }
    return mask;
#else
    unsigned mask = 0;
    for (std::size_t j = 0; j < kSweepBlock; ++j) {
        const unsigned meet = static_cast<unsigned>(sw.left[m + j] <= reach) &
                              static_cast<unsigned>(sw.top[m + j] >= bottom) &
                              static_cast<unsigned>(sw.bottom[m + j] <= top);
        mask |= meet << j;
    }
    return mask;
#endif
}

// Whether the pair was in contact at the last tick. A few pairs are compared one by one, without
// a branch on each; many are searched.
bool Engine::InContact(std::uint64_t key) const {
    if (contacts_.size() > 32) return std::binary_search(contacts_.begin(), contacts_.end(), key);
    bool found = false;
    for (const std::uint64_t c : contacts_) found |= c == key;
    return found;
}

void Engine::DetectContacts() {
    // The live colliders in registration order, each placed once, and their left edges beside
    // them in an array of their own for the sort.
    std::vector<PlacedCollider>& placed = placed_;
    std::vector<float>& lefts = lefts_;
    placed.clear();
    lefts.clear();
    const std::size_t registered = colliders_.size();
    for (std::size_t i = NextSet(colliderLive_, 0, registered); i < registered;
         i = NextSet(colliderLive_, i + 1, registered)) {
        // The node and the shape come from lists of their own, so that the collider itself is
        // not looked at.
        const Node* n = colliderNodes_[i];
        const Collider2D::Placing& shape = colliderShapes_[i];
        if (!shape.enabled || !n->activeInHierarchy_) continue;
        if (n->worldStale_) n->RefreshWorld();
        PlacedCollider& p = placed.emplace_back();
        p.collider = colliders_[i];
        p.node = n;
        p.id = shape.id & 0xffffffffu;
        shape.PlaceAt(n->worldPosition_, n->worldScale_, p.shape);
        p.left = p.shape.center.x - p.shape.half.x;
        p.right = p.shape.center.x + p.shape.half.x;
        lefts.push_back(p.left);
    }
    // Sweep along x: once a collider starts right of another's end, no later one can touch it.
    // The order is sorted by left edge by insertion, starting from the last tick's order when as
    // many colliders take part: they move little between ticks, so it is nearly sorted already.
    // Any start gives the same sorted order up to equal edges, and which of two equal edges comes
    // first changes no contact, as the entered pairs are ordered again below.
    if (sweepOrder_.size() != placed.size()) {
        sweepOrder_.resize(placed.size());
        for (std::size_t i = 0; i < sweepOrder_.size(); ++i)
            sweepOrder_[i] = static_cast<std::uint32_t>(i);
    }
    // Colliders that jumped about (a new scene of as many) are sorted afresh instead.
    std::size_t budget = 8 * sweepOrder_.size() + 64;
    for (std::size_t i = 1; i < sweepOrder_.size() && budget > 0; ++i) {
        const std::uint32_t moving = sweepOrder_[i];
        const float left = lefts[moving];
        std::size_t j = i;
        for (; j > 0 && left < lefts[sweepOrder_[j - 1]] && budget > 0; --j, --budget)
            sweepOrder_[j] = sweepOrder_[j - 1];
        sweepOrder_[j] = moving;
    }
    if (budget == 0) {
        std::sort(sweepOrder_.begin(), sweepOrder_.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return lefts[a] < lefts[b]; });
    }
    // The colliders' bounds in sweep order, read one after the other by the sweep: a pair is
    // tested only when its bounds meet along y as well, with the same margin as along x, which
    // only ever lets more pairs through to the exact test than touch. Each array is padded with
    // one block of bounds that meet nothing, so a block read past the end finds nothing there.
    const std::size_t count = sweepOrder_.size();
    SweepArrays& sw = sweep_;
    const std::size_t padded = count + kSweepBlock;
    sw.left.resize(padded);
    sw.bottom.resize(padded);
    sw.top.resize(padded);
    sw.reach.resize(count);
    const auto margin = [](float v) { return 1e-4f * (1.0f + std::fabs(v)); };
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t i = sweepOrder_[k];
        const PlacedCollider& p = placed[i];
        const float bottom = p.shape.center.y - p.shape.half.y;
        const float top = p.shape.center.y + p.shape.half.y;
        sw.left[k] = lefts[i];
        sw.reach[k] = p.right + margin(p.right);
        sw.bottom[k] = bottom - margin(bottom);
        sw.top[k] = top + margin(top);
    }
    constexpr float kNowhere = std::numeric_limits<float>::infinity();
    for (std::size_t k = count; k < padded; ++k) {
        sw.left[k] = kNowhere;
        sw.bottom[k] = kNowhere;
        sw.top[k] = -kNowhere;
    }
    struct Entry {
        std::size_t first;  // the pair in registration order
        std::size_t second;
        const PlacedCollider* a;
        const PlacedCollider* b;
    };
    std::vector<Entry> entries;
    // Pairs touching now keep their contact; the others (apart, switched off, gone) end theirs.
    touching_.clear();
    for (std::size_t k = 0; k < count; ++k) {
        const float reach = sw.reach[k];
        const float bottom = sw.bottom[k];
        const float top = sw.top[k];
        // The following colliders a block at a time: a mask of those within reach along x whose
        // bounds meet along y, made without a branch on each; the next block is looked at only
        // while the whole block lay within reach.
        for (std::size_t m = k + 1; m < count; m += kSweepBlock) {
            unsigned mask = SweepBlockMask(sw, m, reach, bottom, top);
            while (mask != 0) {
                const std::size_t at = m + static_cast<std::size_t>(std::countr_zero(mask));
                mask &= mask - 1;
                const std::size_t pi = sweepOrder_[k];
                const std::size_t qi = sweepOrder_[at];
                const PlacedCollider& p = placed[pi];
                const PlacedCollider& q = placed[qi];
                if (p.node == q.node) continue;
                if (!Collider2D::Overlap(p.shape, q.shape)) continue;
                const std::uint64_t key = PairKey(p.id, q.id);
                touching_.push_back(key);
                if (InContact(key)) continue;
                const bool pFirst = pi < qi;
                entries.push_back(
                    {pFirst ? pi : qi, pFirst ? qi : pi, pFirst ? &p : &q, pFirst ? &q : &p});
            }
            if (!(sw.left[m + kSweepBlock - 1] <= reach)) break;
        }
    }
    std::sort(touching_.begin(), touching_.end());
    contacts_.swap(touching_);
    // Entries are delivered in registration order of the pairs, whatever the positions.
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    std::vector<std::pair<NodeHandle, NodeHandle>> entered;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> enteredIds;
    for (const Entry& e : entries) {
        entered.push_back({e.a->collider->node()->handle(), e.b->collider->node()->handle()});
        enteredIds.push_back({e.a->collider->id(), e.b->collider->id()});
    }
    // A node switched on after a frame's start steps is reached by the next frame's physics step
    // before its own start step. The pending starts then run first, in their order, so every
    // contact meets a started behaviour.
    const auto awaitsStart = [](const PlacedCollider* p) {
        for (const auto& c : p->collider->node()->components_) {
            auto* b = c->asBehaviour_;
            if (b && !b->started_ && b->isActiveAndEnabled()) return true;
        }
        return false;
    };
    const bool startsFirst = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
        return awaitsStart(e.a) || awaitsStart(e.b);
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

// One tick over the behaviours in registration order; those added meanwhile wait for the next.
// Calling a base step does nothing but note it, so leaving such a behaviour out afterwards changes
// nothing: its slot is cleared (and compacted with the registry).
void Engine::NoteColliderLive(Collider2D& c) {
    colliderLive_[c.slot_] = c.enabled() && c.node()->activeInHierarchy_ ? 1 : 0;
    colliderShapes_[c.slot_] = c.placing();
}

void Engine::NoteNodeActive(Node& node, bool on) {
    for (const auto& c : node.components_) {
        if (Collider2D* collider = c->asCollider_) {
            if (collider->slot_ != Collider2D::kNoSlot)
                colliderLive_[collider->slot_] = on && collider->enabled() ? 1 : 0;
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

void Engine::AdvanceClips() {
    // Players added meanwhile (by a clip event) wait for the next frame.
    const std::size_t count = clipPlayers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Straight to the next playing one.
        i = NextSet(clipPlaying_, i, count);
        if (i >= count) break;
        ClipPlayer* p = clipPlayers_[i];
        if (p && p->isPlaying() && p->node()->activeInHierarchy()) p->Advance(time_.deltaTime);
    }
}

void Engine::PerformSceneLoad() {
    if (pendingScene_.empty()) return;
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    ReplaceScene(name);
}

// ---------------------------------------------------------------------------------------------
// Pointer events

bool Engine::InputDispatcherActive() const {
    return std::any_of(dispatchers_.begin(), dispatchers_.end(),
                       [](const InputDispatcher* d) { return d->node()->activeInHierarchy(); });
}

Node* Engine::HandlerFor(Node* hit) const {
    for (Node* n = hit; n && !n->isContainer_; n = n->parent_) {
        for (const auto& c : n->components_) {
            auto* b = c->asBehaviour_;
            if (b && b->isActiveAndEnabled() && b->PointerEvents() != kPointerNone) return n;
        }
    }
    return nullptr;
}

Node* Engine::PointerTargetAt(Vec2 screen) const {
    return PointerTargetAtWorld(screen_.ScreenToWorld(screen));
}

Node* Engine::PointerTargetAtWorld(Vec2 world) const {
    Node* topmost = nullptr;
    // Tree order is drawing order: the last hit drawn is on top.
    VisitActive([&](Node& n) {
        // A dim over the whole canvas takes the touches of the whole screen.
        if (n.IsRaycastTarget() && screen_.Reach(n.WorldRect()).Contains(world)) topmost = &n;
        return true;
    });
    return topmost ? HandlerFor(topmost) : nullptr;
}

void Engine::SendPointer(Node* target, unsigned kind, const PointerEvent& e) {
    for (std::size_t i = 0; i < target->components_.size(); ++i) {
        auto* b = target->components_[i]->asBehaviour_;
        if (!b || !b->isActiveAndEnabled() || !(b->PointerEvents() & kind)) continue;
        switch (kind) {
            case kPointerDown:
                b->OnPointerDown(e);
                break;
            case kPointerBeginDrag:
                b->OnBeginDrag(e);
                break;
            case kPointerDrag:
                b->OnDrag(e);
                break;
            case kPointerEndDrag:
                b->OnEndDrag(e);
                break;
            case kPointerUp:
                b->OnPointerUp(e);
                break;
            case kPointerClick:
                b->OnPointerClick(e);
                break;
            default:
                break;
        }
        if (!target->activeInHierarchy()) return;
    }
}

void Engine::TraceInput(const char* kind, Vec2 pos, Node* target) {
    if (!trace_.enabled()) return;
    trace_.Write(
        "input",
        {{"kind", kind}, {"x", pos.x}, {"y", pos.y}, {"node", target ? target->Path() : ""}});
}

void Engine::DispatchPointers() {
    for (const RawPointer& raw : input_.frameEvents()) DispatchPointer(raw);
}

void Engine::DispatchPointer(const RawPointer& raw) {
    if (!InputDispatcherActive()) {
        // No touch reaches anything; a press that began before keeps its target for later moves.
        if (raw.action == PointerAction::Up)
            pointer_ = {};
        else if (pointer_.down) {
            pointer_.lastPosition = raw.position;
            pointer_.lastWorld = raw.world;
        }
        return;
    }
    PointerEvent e;
    e.position = raw.position;
    e.world = raw.world;
    switch (raw.action) {
        case PointerAction::Down: {
            Node* target = PointerTargetAtWorld(raw.world);
            pointer_ = {};
            pointer_.down = true;
            pointer_.pressPosition = raw.position;
            pointer_.lastPosition = raw.position;
            pointer_.pressWorld = raw.world;
            pointer_.lastWorld = raw.world;
            TraceInput("down", raw.position, target);
            if (!target) return;
            pointer_.target = target->handle();
            e.pressPosition = raw.position;
            e.pressWorld = raw.world;
            SendPointer(target, kPointerDown, e);
            return;
        }
        case PointerAction::Move: {
            if (!pointer_.down) return;
            Node* target = Resolve(pointer_.target);
            e.pressPosition = pointer_.pressPosition;
            e.delta = raw.position - pointer_.lastPosition;
            e.pressWorld = pointer_.pressWorld;
            e.worldDelta = raw.world - pointer_.lastWorld;
            pointer_.lastPosition = raw.position;
            pointer_.lastWorld = raw.world;
            if (!target || !target->activeInHierarchy()) return;
            if (!pointer_.dragging) {
                if ((raw.world - pointer_.pressWorld).Length() < dragThreshold_) return;
                pointer_.dragging = true;
                TraceInput("begin-drag", raw.position, target);
                SendPointer(target, kPointerBeginDrag, e);
                if (!target->activeInHierarchy()) return;
            }
            e.dragging = true;
            SendPointer(target, kPointerDrag, e);
            return;
        }
        case PointerAction::Up: {
            if (!pointer_.down) return;
            PointerCapture capture = pointer_;
            pointer_ = {};
            Node* target = Resolve(capture.target);
            TraceInput("up", raw.position, target);
            if (!target || !target->activeInHierarchy()) return;
            e.pressPosition = capture.pressPosition;
            e.delta = raw.position - capture.lastPosition;
            e.pressWorld = capture.pressWorld;
            e.worldDelta = raw.world - capture.lastWorld;
            e.dragging = capture.dragging;
            SendPointer(target, kPointerUp, e);
            if (capture.dragging) {
                if (target->activeInHierarchy()) SendPointer(target, kPointerEndDrag, e);
            } else if (target->activeInHierarchy() && PointerTargetAtWorld(raw.world) == target) {
                SendPointer(target, kPointerClick, e);
            }
            return;
        }
    }
}

}  // namespace engine
