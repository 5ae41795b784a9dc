#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPhase.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/ContactPass.h"
#include "platform/engine/Input.h"
#include "platform/engine/MainThreadQueue.h"
#include "platform/engine/Node.h"
#include "platform/engine/NodeRegistry.h"
#include "platform/engine/PointerDispatch.h"
#include "platform/engine/SceneRegistry.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Services.h"
#include "platform/engine/Trace.h"
#include "platform/engine/Words.h"

namespace engine {

class Collider2D;
class ClipPlayer;
class AudioSource;
class InputDispatcher;
class InputRecorder;

// One part of the scene state and its digest: a node ("#" and its handle's index), the time scale,
// or a part kept outside the engine (the store's values, "store:" and the key).
struct StateEntry {
    std::string key;
    std::uint64_t hash = 0;
};
// The state that lies outside the engine: its digest, and with `dump` its entries appended too.
using StateSource = std::function<std::uint64_t(std::vector<StateEntry>* dump)>;

// The 2D engine: node tree, frame loop, time, routines, scenes, physics, pointer events.
// It never reads a clock: each frame is handed the real time that passed.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- Frames -------------------------------------------------------------------------
    void Step(double realDeltaSeconds);
    void StepFixed() { Step(Time::kFixedFrame); }
    // Fixed-clock frames until `seconds` of game time have passed (at least one frame); while
    // the time scale is 0, until that much real time has passed.
    void RunFor(double seconds);
    const Time& time() const { return clock_.time(); }
    double timeScale() const { return clock_.time().timeScale; }
    // Every change is traced ("timescale"); setting the scale it already has is no change.
    void SetTimeScale(double s);

    // --- Scenes -------------------------------------------------------------------------
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return scenes_.Has(name); }
    std::vector<std::string> SceneNames() const;
    // Takes effect at the end of the frame; the last request of a frame wins. An unknown name
    // logs an error and changes nothing.
    bool LoadScene(const std::string& name);
    // Replaces the scene at once (start-up and tests, outside a frame).
    bool LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return scenes_.active(); }
    Node& sceneRoot() { return *sceneRoot_; }
    Node& persistentRoot() { return *persistentRoot_; }
    // A new top-level node of the current scene.
    Node* CreateNode(std::string name) { return sceneRoot_->AddChild(std::move(name)); }
    // The node survives every later scene load.
    void MarkPersistent(Node* node);
    // Switched off at once, freed at the end of the frame.
    void Destroy(Node* node);
    Node* Resolve(NodeHandle h) const;

    // The one object of a class, searched among the active nodes of the scene and the persistent
    // ones.
    template <typename T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        VisitActive([&](Node& n) {
            if (!found) found = n.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> all;
        VisitActive([&](Node& n) {
            for (const auto& c : n.components()) {
                if (auto* t = dynamic_cast<T*>(c.get())) all.push_back(t);
            }
            return true;
        });
        return all;
    }
    // Looks a node up by its path from the scene root (or among the persistent nodes).
    Node* FindPath(std::string_view path) const;
    // Pre-order walk over active nodes, scene first, then persistent ones; return false to stop.
    void VisitActive(const std::function<bool(Node&)>& visit) const;
    // Moves on whenever what VisitActive would see may have changed: a node added, freed, moved
    // to another parent, renamed, or switched on or off in the hierarchy. While it stands still,
    // a search over the active nodes gives the answer it gave before.
    std::uint64_t treeVersion() const { return treeVersion_; }

    // --- Platform ---------------------------------------------------------------------
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    const Camera& camera() const { return camera_; }
    Application& application() { return application_; }
    Trace& trace() { return trace_; }
    Services& services() { return services_; }
    // The words a player reads, in the run's language (English until a catalogue is loaded).
    Words& words() { return words_; }
    const Words& words() const { return words_; }
    // Where other threads hand work to the main thread; drained at the start of every frame.
    MainThreadQueue& mainThread() { return *mainThread_; }
    // For a worker that may outlive the engine.
    std::shared_ptr<MainThreadQueue> mainThreadQueue() const { return mainThread_; }
    // How far a press moves, in design units, before it becomes a drag.
    float dragThreshold() const { return pointers_.dragThreshold(); }
    void SetDragThreshold(float units) { pointers_.SetDragThreshold(units); }
    // The node under a screen point that would receive a press, or nullptr.
    Node* PointerTargetAt(Vec2 screen) const {
        return pointers_.TargetAtWorld(screen_.ScreenToWorld(screen));
    }
    // The same for a point in design units.
    Node* PointerTargetAtWorld(Vec2 world) const { return pointers_.TargetAtWorld(world); }
    // Whether some input dispatcher is on, so that touches reach the UI.
    bool InputDispatcherActive() const { return pointers_.DispatcherActive(); }
    std::size_t RunningRoutineCount() const;
    // After each frame, while on, a digest of the whole scene state: every node's name, parent,
    // active flag, placement and size, its images' sprites and colours, its clip players' clips
    // and phases, its colliders and its behaviours' enabled flags and routines' waits; the time
    // scale; and the state source's part. Off, it costs nothing.
    void SetStateHashing(bool on);
    bool stateHashing() const { return stateHashing_; }
    // The digest after the last frame (while hashing is on).
    std::uint64_t stateHash() const { return stateHash_; }
    // The same state part by part, in tree order: the time scale, every node, then the source's.
    std::vector<StateEntry> StateDump() const;
    // What an entry's key stands for, for a person: the node's path, or the key itself.
    std::string StateKeyName(std::string_view key) const;
    void SetStateSource(StateSource source);
    // The last frame's digest of each node, in tree order, and of the source's part, for a
    // recorder that writes down what changed.
    struct NodeStateSeen {
        std::uint32_t slot;
        std::uint32_t generation;
        std::uint64_t hash;
    };
    const std::vector<NodeStateSeen>& nodeStates() const { return nodeStates_; }
    std::uint64_t sourceState() const { return sourceState_; }
    std::vector<StateEntry> SourceDump() const;
    // Each frame's digest in the trace too ("state"), which turns hashing on.
    void SetTraceHashes(bool on) {
        traceHashes_ = on;
        if (on) stateHashing_ = true;
    }
    // The recorder that notes each frame's input and time step (one at a time; nullptr for none).
    void SetInputRecorder(InputRecorder* recorder) { recorder_ = recorder; }
    InputRecorder* inputRecorder() const { return recorder_; }

  private:
    // The lifecycle hooks below are the engine's side of nodes and behaviours; game code reaches
    // them only through Node (activation, components) and Behaviour (routines, delayed calls).
    friend class Node;
    friend class Behaviour;
    friend class ClipPlayer;
    friend class Collider2D;

    NodeHandle RegisterNode(Node* node);
    void UnregisterNode(Node* node);
    void OnComponentAttached(Node& node, Component& component);
    void OnComponentDetached(Component& component);
    void OnNodeActivated(Node& node);
    void OnNodeDeactivated(Node& node);
    void OnBehaviourEnabledChanged(Behaviour& b);
    RoutineId StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(Behaviour& owner, RoutineId id);
    void StopRoutines(Behaviour& owner);
    void AddDelayedCall(Behaviour& owner, std::string name, double delay,
                        std::function<void()> call);
    void CancelDelayedCall(Behaviour& owner, const std::string& name);
    bool HasDelayedCall(const Behaviour& owner, const std::string& name) const;

    void BeginFrame(double realDt);
    void RunPhysics();
    void DetectContacts();
    void DispatchPointers();
    void RunStarts();
    enum Tick { kUpdate, kLateUpdate, kFixedUpdate };
    void RunTick(Tick tick);
    void AdvanceClips();
    void FreeDestroyed();
    void PerformSceneLoad();
    void ReplaceScene(const std::string& name);
    void ActivateBehaviour(Behaviour& b);
    void CallStart(Behaviour& b);
    void FreeNodeTree(Node* node);
    void TaskStates(std::vector<std::uint64_t>& bySlot) const;
    static std::uint64_t TaskState(std::uint64_t before, WaitKind wait, double due, bool routine,
                                   const std::string& name);
    std::uint64_t NodeState(const Node& n, std::uint64_t tasks) const;
    void ComputeStateHash();
    void EndFrameState();

    Clock clock_;
    Trace trace_;
    Scheduler scheduler_{clock_, trace_};
    Input input_;
    Screen screen_;
    Camera camera_{screen_};
    Application application_{trace_};
    Services services_;
    Words words_;
    std::shared_ptr<MainThreadQueue> mainThread_ = std::make_shared<MainThreadQueue>();
    InputRecorder* recorder_ = nullptr;
    bool stateHashing_ = false;
    bool traceHashes_ = false;
    std::uint64_t stateHash_ = 0;
    StateSource stateSource_;
    std::vector<std::uint64_t> stateScratch_;
    std::vector<const Node*> stateStack_;
    std::vector<NodeStateSeen> nodeStates_;
    std::uint64_t sourceState_ = 0;

    NodeRegistry nodes_;

    std::unique_ptr<Node> sceneRoot_;
    std::unique_ptr<Node> persistentRoot_;
    SceneRegistry scenes_;

    std::vector<Behaviour*> behaviours_;  // registration order; nullptr once destroyed
    // Per tick, the behaviours that may override it, in registration order: a behaviour leaves
    // (nullptr) once its base step ran, or when it is destroyed. Compacted with behaviours_.
    std::vector<Behaviour*> ticking_[3];
    // Beside each entry, whether its node is active in the hierarchy (kept by the node as it
    // changes), so a tick skips the switched-off ones by scanning bytes, not behaviours.
    std::vector<std::uint8_t> tickingOn_[3];
    void NoteNodeActive(Node& node, bool on);
    void NoteTreeChanged() { ++treeVersion_; }
    std::uint64_t treeVersion_ = 0;
    std::vector<Behaviour*> pendingStarts_;
    ContactPass contactPass_;
    void NoteColliderLive(Collider2D& c) { contactPass_.NoteChanged(c); }
    void NoteColliderNodeMoved(const Node& node);
    std::vector<ContactPass::Entered> entered_;  // scratch of the physics step
    ClipPhase clips_;
    void NoteClipPlaying(std::uint32_t slot, bool on) { clips_.NotePlaying(slot, on); }
    std::vector<AudioSource*> audioSources_;
    std::vector<NodeHandle> destroyQueue_;
    PointerDispatch pointers_{*this};
    bool behavioursDirty_ = false;  // a behaviour was freed: its registry slot needs compacting
};

}  // namespace engine
