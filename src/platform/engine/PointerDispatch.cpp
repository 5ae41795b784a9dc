/*
 * Turns raw pointer input into callbacks on the behaviours of one node. A press is hit-tested in
 * design units, handed up the tree to the nearest node that handles pointers, and remembered in
 * capture_ by handle; later moves and the lift go to that node wherever the pointer is by then.
 * Callbacks may switch nodes off, so the code checks activeInHierarchy again between sends and
 * resolves the handle anew for each move and lift.
 */
#include "platform/engine/PointerDispatch.h"

#include <algorithm>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputDispatcher.h"

namespace engine {

void PointerDispatch::RemoveDispatcher(const InputDispatcher* d) {
    auto it = std::find(dispatchers_.begin(), dispatchers_.end(), d);
    if (it != dispatchers_.end()) dispatchers_.erase(it);
}

// Once the press is forgotten, later moves and the lift return early, so the node gets no up,
// end-drag or click for it.
void PointerDispatch::ReleaseFrom(const Node& node) {
    if (capture_.down && capture_.target == node.handle()) capture_ = {};
}

// With no dispatcher listed this is false. The listed pointers are dereferenced here, so a
// dispatcher has to be removed before it is freed.
bool PointerDispatch::DispatcherActive() const {
    return std::any_of(dispatchers_.begin(), dispatchers_.end(),
                       [](const InputDispatcher* d) { return d->node()->activeInHierarchy(); });
}

// Climbs from the hit node itself, so a press on a plain label inside a button reaches the button.
// A behaviour that asks for just one kind of event is enough to stop the climb.
Node* PointerDispatch::HandlerFor(Node* hit) const {
    for (Node* n = hit; n && !n->isContainer_; n = n->parent_) {
        for (const auto& c : n->components_) {
            auto* b = c->asBehaviour_;
            if (b && b->isActiveAndEnabled() && b->PointerEvents() != kPointerNone) return n;
        }
    }
    return nullptr;
}

Node* PointerDispatch::TargetAtWorld(Vec2 world) const {
    // Each later hit overwrites the earlier one. Only the final one is tried for a handler, so a
    // raycast target with no handler above it blocks whatever is drawn beneath.
    Node* topmost = nullptr;
    // Tree order is drawing order: the last hit drawn is on top.
    engine_.VisitActive([&](Node& n) {
        // A dim over the whole canvas takes the touches of the whole screen.
        if (n.IsRaycastTarget() && engine_.screen().Reach(n.WorldRect()).Contains(world))
            topmost = &n;
        return true;
    });
    return topmost ? HandlerFor(topmost) : nullptr;
}

void PointerDispatch::Send(Node* target, unsigned kind, const PointerEvent& e) {
    // Counts by index and reads the size anew each turn, because a callback may add components to
    // this very node.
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
        // A callback that switched the node off also ends the event for the behaviours after it.
        if (!target->activeInHierarchy()) return;
    }
}

void PointerDispatch::TraceInput(const char* kind, Vec2 pos, Node* target) {
    Trace& trace = engine_.trace();
    if (!trace.enabled()) return;
    trace.Write(
        "input",
        {{"kind", kind}, {"x", pos.x}, {"y", pos.y}, {"node", target ? target->Path() : ""}});
}

void PointerDispatch::Dispatch(const RawPointer& raw) {
    if (!DispatcherActive()) {
        // No touch reaches anything; a press that began before keeps its target for later moves.
        if (raw.action == PointerAction::Up)
            capture_ = {};
        else if (capture_.down) {
            // Keeps the last point current, so the first delta after a dispatcher comes back
            // covers one step and not the whole pause.
            capture_.lastPosition = raw.position;
            capture_.lastWorld = raw.world;
        }
        return;
    }
    PointerEvent e;
    e.position = raw.position;
    e.world = raw.world;
    switch (raw.action) {
        case PointerAction::Down: {
            Node* target = TargetAtWorld(raw.world);
            capture_ = {};
            // Set even when nothing was hit: the target then stays the zero handle, and the lift
            // is still traced, with an empty node.
            capture_.down = true;
            capture_.pressPosition = raw.position;
            capture_.lastPosition = raw.position;
            capture_.pressWorld = raw.world;
            capture_.lastWorld = raw.world;
            TraceInput("down", raw.position, target);
            if (!target) return;
            capture_.target = target->handle();
            e.pressPosition = raw.position;
            e.pressWorld = raw.world;
            Send(target, kPointerDown, e);
            return;
        }
        case PointerAction::Move: {
            if (!capture_.down) return;
            Node* target = engine_.Resolve(capture_.target);
            e.pressPosition = capture_.pressPosition;
            e.delta = raw.position - capture_.lastPosition;
            e.pressWorld = capture_.pressWorld;
            e.worldDelta = raw.world - capture_.lastWorld;
            // Stored after the deltas are taken and before the early returns, so each delta counts
            // from the previous move even if that one was not sent.
            capture_.lastPosition = raw.position;
            capture_.lastWorld = raw.world;
            if (!target || !target->activeInHierarchy()) return;
            if (!capture_.dragging) {
                // Measured from the press point, not the last move. With a threshold of 10, a
                // press at (0,0) and a move to (6,8) has length 10, which is not less, so the drag
                // begins.
                if ((raw.world - capture_.pressWorld).Length() < dragThreshold_) return;
                capture_.dragging = true;
                TraceInput("begin-drag", raw.position, target);
                Send(target, kPointerBeginDrag, e);
                if (!target->activeInHierarchy()) return;
            }
            // The move that begins a drag also sends a drag event; begin-drag itself goes out with
            // this flag still false.
            e.dragging = true;
            Send(target, kPointerDrag, e);
            return;
        }
        case PointerAction::Up: {
            if (!capture_.down) return;
            Capture capture = capture_;
            // Cleared before the callbacks run, so they find the pointer free; the copy supplies
            // the rest of this event.
            capture_ = {};
            Node* target = engine_.Resolve(capture.target);
            TraceInput("up", raw.position, target);
            if (!target || !target->activeInHierarchy()) return;
            e.pressPosition = capture.pressPosition;
            e.delta = raw.position - capture.lastPosition;
            e.pressWorld = capture.pressWorld;
            e.worldDelta = raw.world - capture.lastWorld;
            e.dragging = capture.dragging;
            Send(target, kPointerUp, e);
            // Up goes first, then either end-drag or click. A click also needs a fresh hit test to
            // find the same node, so sliding off a button by less than the threshold gives none.
            if (capture.dragging) {
                if (target->activeInHierarchy()) Send(target, kPointerEndDrag, e);
            } else if (target->activeInHierarchy() && TargetAtWorld(raw.world) == target) {
                Send(target, kPointerClick, e);
            }
            return;
        }
    }
}

}  // namespace engine
