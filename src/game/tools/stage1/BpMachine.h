#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

class GameManager;
class SoundManager;

// The pump of the blood-pressure machine on the patient. Three counted presses, each at least
// 0.3 s after the one before, finish the machine. A press inside the 0.3 s lock lands on
// `pressingTooMuchPumpObject`, which lies over the pump for exactly that time: it swings the
// needle back, restarts the count and ignores the pump for 2.5 s.
class BpMachine : public engine::Behaviour {
  public:
    GameManager* gameManager = nullptr;
    std::vector<engine::SpriteRef> pumpImages;  // [0] at rest, [1] pressed
    engine::ClipPlayer* NeddleAnimation = nullptr;
    engine::Node* pressingTooMuchPumpObject = nullptr;
    SoundManager* soundManager = nullptr;

    BpMachine();

    // The pump button.
    void Pump();
    // The pressed-too-fast control.
    void PressingTooMuchPump();

    void Start() override;

  private:
    engine::Routine BackToNormalPump();
    engine::Routine BpMachineTaskComplete();
    engine::Routine CanBePressedAgain();

    void SetPumpImage(int index);
    void SetPumpInteractable(bool on);

    std::int32_t PumpPressed = 1;
    std::int32_t characterNumber = 0;
    bool pumpPressedTooMuch = false;
};
