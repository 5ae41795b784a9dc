#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"

class GameManager;
class SoundManager;

// The blood bottle on the drip. Blood flows 1 s after the bottle appears; 6.6 s later the bottle
// is full, and the next frame swaps in the filled bottle and brings the plastic bag.
class DripBottle : public engine::Behaviour {
  public:
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;

    void Start() override;
    void Update() override;

  private:
    engine::Routine SettingUpBloodExtraction();
    engine::Routine BloodFillComplete();

    std::int32_t characterNumber = 0;
    bool bloodFill = false;
};
