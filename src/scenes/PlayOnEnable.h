#pragma once

#include "platform/engine/Behaviour.h"

// Scene asset helper: plays the node's default clip whenever the node is shown, so hint hands
// and highlights move from the moment they appear.
class PlayOnEnable : public engine::Behaviour {
  public:
    void OnEnable() override;
};
