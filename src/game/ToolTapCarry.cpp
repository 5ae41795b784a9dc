/*
 * Carries one tool by taps, through a component created on a screen-wide node. PickUp records a
 * handle to the tool and its scale; the next pointer-up either places the tool on a target or
 * releases it. Update then polls: it ends the carry once the tool can't be resolved, and after a
 * placement waits out kRest before releasing or re-lifting it. The tool is looked up again through
 * its handle each time, since it may vanish or be disabled between calls.
 */
#include "game/ToolTapCarry.h"

#include <limits>

#include "game/ToolCollider.h"
#include "game/ToolDraging.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"

namespace {

// Bigger than any screen, in world units: the node lies over all of it.
constexpr float kEverywhere = 100000.0f;

}  // namespace

void ToolTapCarry::PickUp(ToolDraging& tool) {
    engine::Engine& e = tool.engine();
    if (e.FindObjectOfType<ToolTapCarry>()) return;
    engine::Node* over = e.CreateNode("TapCarry");
    over->SetSize({kEverywhere, kEverywhere});
    auto* carry = over->AddComponent<ToolTapCarry>();
    carry->tool_ = tool.node()->handle();
    carry->restScale_ = tool.node()->localScale();
    carry->Lift(true);
}

ToolDraging* ToolTapCarry::Tool() const {
    engine::Node* n = engine().Resolve(tool_);
    if (!n || !n->activeInHierarchy()) return nullptr;
    auto* drag = n->GetComponent<ToolDraging>();
    return drag && drag->enabled() ? drag : nullptr;
}

// Resolves the handle directly instead of through Tool(), so a tool whose drag was switched off
// still gets its scale back. The lifted_ check makes repeated calls harmless, as when Release and
// then End both lower it.
void ToolTapCarry::Lift(bool up) {
    engine::Node* n = engine().Resolve(tool_);
    if (!n || lifted_ == up) return;
    lifted_ = up;
    n->SetLocalScale(up ? engine::Vec3{restScale_.x * kLift, restScale_.y * kLift, restScale_.z}
                        : restScale_);
}

engine::Node* ToolTapCarry::TargetAt(engine::Vec2 world) const {
    // A tap inside a target's collider picks it; otherwise the nearest whose collider, grown by
    // kReach on every side, holds the tap.
    engine::Node* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (ToolCollider* target : engine().FindObjectsOfType<ToolCollider>()) {
        auto* collider = target->node()->GetComponent<engine::Collider2D>();
        if (!collider || !collider->Live()) continue;
        const engine::Collider2D::WorldShape s = collider->InWorld();
        const engine::Vec2 d = world - s.center;
        const float ax = d.x < 0 ? -d.x : d.x;
        const float ay = d.y < 0 ? -d.y : d.y;
        if (ax > s.half.x + kReach || ay > s.half.y + kReach) continue;
        const bool inside = ax <= s.half.x && ay <= s.half.y;
        // Hits inside score from -1 up to just below 0, hits in the margin score their positive
        // distance, so inside always wins. A centre distance of 9 gives -0.1 inside but 9 outside.
        const float distance = inside ? -1.0f / (1.0f + d.Length()) : d.Length();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = target->node();
        }
    }
    return best;
}

void ToolTapCarry::OnPointerUp(const engine::PointerEvent& e) {
    if (placing_) return;
    ToolDraging* tool = Tool();
    if (!tool) {
        End();
        return;
    }
    engine::Node* target = TargetAt(engine().screen().ScreenToWorld(e.position));
    if (target) {
        Place(*target);
    } else {
        Release();
    }
}

// Relies on its caller: OnPointerUp has checked Tool(), and TargetAt returns only nodes with a
// live collider.
void ToolTapCarry::Place(engine::Node& target) {
    ToolDraging* tool = Tool();
    Lift(false);
    auto* own = tool->node()->GetComponent<engine::Collider2D>();
    auto* theirs = target.GetComponent<engine::Collider2D>();
    // The tool's collider centre goes onto the target's, where a drag would have brought it.
    const engine::Vec2 from = own ? own->InWorld().center : tool->node()->position().xy();
    // Own centre (10, 0), target centre (50, 20): the node shifts by (40, 20), whatever its offset
    // from its collider.
    const engine::Vec2 by = theirs->InWorld().center - from;
    const engine::Vec3 p = tool->node()->position();
    tool->node()->SetPosition({p.x + by.x, p.y + by.y, p.z});
    placing_ = true;
    placedAt_ = engine().time().gameTime;
}

void ToolTapCarry::Update() {
    ToolDraging* tool = Tool();
    if (!tool) {
        // The contact kept the tool (its drag is off), or the stage took it away.
        End();
        return;
    }
    if (!placing_) {
        // A tool that gets locked while held goes back without waiting for a tap.
        if (!tool->Free()) Release();
        return;
    }
    if (engine().time().gameTime - placedAt_ < kRest) return;
    placing_ = false;
    if (tool->Rubs() && tool->Free()) {
        tool->node()->SetPosition(tool->startPosition);
        Lift(true);
        return;
    }
    Release();
}

void ToolTapCarry::Release() {
    Lift(false);
    if (ToolDraging* tool = Tool()) tool->PutBack();
    End();
}

void ToolTapCarry::End() {
    Lift(false);
    placing_ = false;
    engine().Destroy(node());
}
