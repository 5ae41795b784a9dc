#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

class ToolDraging;

// The single-pointer way of carrying a tool: a tap on a tool of the tray picks it up (it grows a
// little and shows its drop highlight and hint, and follows no finger), the next tap says where it
// goes. While a tool is held this behaviour lies over the whole scene on a node of its own and
// takes that tap: on a body target, the tool's collider is moved onto the target's, so the
// physics step reports the same trigger contact a drag would, and once the contact has had its
// physics ticks the tool goes back to the tray as after a drag (unless the contact kept it, as
// the drag-off branches do). A tap anywhere else puts the tool back. The rubbing tools (wipe,
// cotton) stay in hand after each touch, one touch a tap, until they are done.
class ToolTapCarry : public engine::Behaviour {
  public:
    // How long a placed tool stays on its target: enough physics ticks to see the contact.
    static constexpr double kRest = 0.1;
    // How far around a target's collider a tap still counts as on it, in world units.
    static constexpr float kReach = 40.0f;
    // How much a held tool grows.
    static constexpr float kLift = 1.15f;

    // Picks `tool` up, if no tool is held yet.
    static void PickUp(ToolDraging& tool);

    unsigned PointerEvents() const override { return engine::kPointerDown | engine::kPointerUp; }
    bool IsRaycastTarget() const override { return true; }
    void OnPointerUp(const engine::PointerEvent& e) override;
    void Update() override;

  private:
    ToolDraging* Tool() const;
    engine::Node* TargetAt(engine::Vec2 world) const;
    void Lift(bool up);
    void Place(engine::Node& target);
    void Release();
    void End();

    engine::NodeHandle tool_;
    engine::Vec3 restScale_{1, 1, 1};
    bool lifted_ = false;
    bool placing_ = false;
    double placedAt_ = 0.0;
};
