#pragma once

#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"
#include "platform/engine/PointerEvent.h"

namespace engine {

class Engine;
class InputDispatcher;

// Pointer events: a press goes to the topmost node under it that handles pointers (tree order is
// drawing order), which keeps the pointer until it is lifted; a move of more than the drag
// threshold (in design units) makes the press a drag; a lift where it began is a click.
class PointerDispatch {
  public:
    explicit PointerDispatch(Engine& engine) : engine_(engine) {}

    void Dispatch(const RawPointer& raw);
    // The node under a point in design units that would receive a press, or nullptr.
    Node* TargetAtWorld(Vec2 world) const;
    // Whether some input dispatcher is on, so that touches reach the UI.
    bool DispatcherActive() const;
    void AddDispatcher(InputDispatcher* d) { dispatchers_.push_back(d); }
    void RemoveDispatcher(const InputDispatcher* d);
    float dragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(float units) { dragThreshold_ = units; }
    // Forgets the press (a new scene).
    void Release() { capture_ = {}; }
    // Forgets the press if `node` holds it (it was switched off).
    void ReleaseFrom(const Node& node);

  private:
    struct Capture {
        bool down = false;
        bool dragging = false;
        NodeHandle target;
        Vec2 pressPosition;
        Vec2 lastPosition;
        Vec2 pressWorld;  // the same in design units
        Vec2 lastWorld;
    };
    Node* HandlerFor(Node* hit) const;
    void Send(Node* target, unsigned kind, const PointerEvent& e);
    void TraceInput(const char* kind, Vec2 pos, Node* target);

    Engine& engine_;
    std::vector<InputDispatcher*> dispatchers_;
    float dragThreshold_ = 10.0f;
    Capture capture_;
};

}  // namespace engine
