#pragma once

#include <string>

#include "platform/engine/Behaviour.h"

// Scene asset helper: clip events call operations of behaviours on the clip player's own node;
// this forwards the named operations to a behaviour elsewhere in the scene, so that what they
// start is owned by that behaviour (and survives this node being switched off).
class OperationRelay : public engine::Behaviour {
  public:
    void Forward(const std::string& operation, engine::Behaviour* target);
};
