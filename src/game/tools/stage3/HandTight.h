#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"

class GameManager;
class SoundManager;

// The tourniquet on the patient's hand. The first tap tightens it and brings up the squeeze
// control; its button then stays off until the drip is removed, and the next tap loosens it
// and ends stage 3.
class HandTight : public engine::Behaviour {
  public:
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;

    HandTight();

    // The tourniquet button.
    void HandTightMoreTight();
    void HandTightLoose();

    void Start() override;

  private:
    engine::Routine HandSqueezHandPointer();
    engine::Routine HandTightIdleDeAttach();

    std::int32_t characterNumber = 0;
    bool tightDone = false;
};
