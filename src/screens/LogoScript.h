#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

// The logo screen, the first of the run: after 6 s it opens the tap-to-start screen.
class LogoScript : public engine::Behaviour {
  public:
    void Start() override;
    engine::Routine LoadScene();
};
