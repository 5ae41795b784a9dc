#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Text.h"

// The frames-per-second display: a smoothed frame time, shown on its label and written to the
// log every frame. It has no copy check, so the scene that carries it must load only once a run.
class FPSMonitor : public engine::Behaviour {
  public:
    float deltatime = 0.0f;  // smoothed real frame time in seconds
    engine::Text* FPSTXT = nullptr;

    void Start() override;
    void Update() override;
};
