#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPlayer.h"

class GameManager;
class SoundManager;

// The thermometer on the patient. From its first frame it fills by itself (1 s) and finishes
// (5 s), once for the whole treatment even when the thermometer is dropped on the patient again.
class Thermometer : public engine::Behaviour {
  public:
    engine::ClipPlayer* fillAnim = nullptr;  // the rising column; its default clip is played
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;

    void Start() override;
    void Update() override;

  private:
    engine::Routine FillAnimation();
    engine::Routine ThermometerTaskComplete();

    bool fillComplete = false;
    bool routinesStarted = false;
    std::int32_t characterNumber = 0;
};
