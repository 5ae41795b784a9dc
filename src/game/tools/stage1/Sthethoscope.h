#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPlayer.h"

class GameManager;
class SoundManager;
class MusicManager;

// The stethoscope on the patient: turns the music down under the heartbeat, shows the heartbeat
// 5.5 s after it appears and ends stage 1 1.5 s later.
class Sthethoscope : public engine::Behaviour {
  public:
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;
    MusicManager* musicManager = nullptr;
    engine::ClipPlayer* heartBeatMonitorAnimation = nullptr;  // the monitor's screen

    void Start() override;

  private:
    engine::Routine SthethoscopeTaskComplete();
    engine::Routine TurningOffSthethoscope();

    std::int32_t characterNumber = 0;
};
