#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"

class SoundManager;

// The tap-to-start screen: the opening animation plays, and 6 s later the tap button appears; a
// tap opens the pre-loading screen. The privacy button opens the privacy-policy page and the
// screen stays.
class EmptyManager : public engine::Behaviour {
  public:
    engine::Node* StartingAnima = nullptr;
    engine::Node* TapBttn = nullptr;
    SoundManager* soundManager = nullptr;

    EmptyManager();

    void ButtonTap();
    void Privacy();

    void Start() override;
    engine::Routine tapbttnOn();
};
