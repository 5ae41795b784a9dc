#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

class GameManager;

// The microscope stick, on the scene camera's node. The touch is sampled on every frame tick, in
// the camera's world units (a tenth of the screen height each); on every physics tick the glass
// moves opposite to the finger's displacement from where the touch went down, at a speed
// proportional to that displacement up to 1 world unit and constant beyond. While a stage-5 tool
// is on offer the glass does not follow the finger. The scene switches it on 1 s after stage 5
// opens. Without a drag, a finger that taps a spot where no control is, or rests on it, sends the
// glass there at full speed (the glass stops on the spot, or when a tool is offered or the finger
// moves on).
class JoyStick : public engine::Behaviour {
  public:
    engine::Node* magnifierGlass = nullptr;
    float speed = 0.0f;  // world units per second at full deflection
    bool touchStart = false;
    engine::Vec2 pointA;
    engine::Vec2 pointB;
    GameManager* gameManager = nullptr;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    void MoveMagnifierGlass(engine::Vec2 direction);

    // A press that has not moved past the drag threshold within this time is a rest.
    static constexpr double kRestAfter = 0.2;

  private:
    bool ToolOnOffer() const;
    // The glass's way to the tapped spot, one physics tick of it.
    void GlideToGoal();
    bool still_ = false;  // the press has stayed within the drag threshold
    double pressedAt_ = 0.0;
    engine::Vec2 pressScreen_;
    bool gliding_ = false;
    engine::Vec2 goal_;  // where the glass glides to, in the glass's world
    engine::Vec2 TouchInWorld() const;
};
