#pragma once

#include <string>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Routine.h"

// Reveals `detailFullText` on the text label of its own node, one 16-bit text unit every `delay`
// seconds of game time, starting from an empty label. It runs once, when the label first starts;
// hidden before the end, the reveal stops where it is.
class TypeWriterEffect : public engine::Behaviour {
  public:
    float delay = 0.1f;
    std::string detailFullText;
    std::string currentText;

    void Start() override;
    engine::Routine ShowText();
};
