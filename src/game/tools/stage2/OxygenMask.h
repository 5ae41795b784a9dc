#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"

class GameManager;
class SoundManager;

// The oxygen mask on the patient. Everything runs from its start, so a second drop of the mask
// before it appears does not run the sequence twice: oxygen flows from 0.75 s to 5.75 s, and the
// mask comes off at 6.5 s, unlocking the medicine.
class OxygenMask : public engine::Behaviour {
  public:
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;

    void Start() override;

  private:
    engine::Routine StartOxygenGas();
    engine::Routine OxygenMaskTaskComplete();

    std::int32_t characterNumber = 0;
};
