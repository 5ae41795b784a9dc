#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"

class GameManager;

// The vein control (stage 3, and again in stage 6). The count starts at 2, so the first tap only
// counts and the second shows the veins. In stage 3 every tap also unlocks the wipe.
class Viens : public engine::Behaviour {
  public:
    GameManager* gameManager = nullptr;

    Viens();

    // The vein control.
    void ShowViens();

    void Start() override;

  private:
    void ShowViensStage3();
    void ShowViensStage6();
    engine::Routine WipeHandPointer();

    std::int32_t characterNumber = 0;
    std::int32_t tap = 2;
};
