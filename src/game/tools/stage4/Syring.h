#pragma once

#include <cstdint>

#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"

class GameManager;
class SoundManager;

// The syringe in use over the microscope plate (scene4ToolUse child 0). Each push of its handle
// drops blood onto the plate and grows the drop; the third push empties the syringe, sends it
// back to the tray and frees the plate. The node is shown 1 s after the syringe's contact, so
// the behaviour starts then.
class Syring : public engine::Behaviour {
  public:
    engine::ClipPlayer* syringHandleAnimation = nullptr;  // plays "SyringHandlePush" + n + "Anim"
    engine::Node* blood = nullptr;                        // the drop on the plate
    engine::Node* bloodInSyring = nullptr;                // image emptied at the third push
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;

    Syring();

    void Start() override;

    // The click of the syringe-handle control.
    void PushingSyringHandle();

  private:
    engine::Routine ScalingBloodImageOntoPlate();
    engine::Routine SyringTaskComplete();
    engine::Routine PlateHandPointer();

    std::int32_t handlePushed = 1;  // the next push; 4 after the third, held at 5 by later ones
};
