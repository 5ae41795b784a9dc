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
// opens.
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

  private:
    bool ToolOnOffer() const;
    engine::Vec2 TouchInWorld() const;
};
