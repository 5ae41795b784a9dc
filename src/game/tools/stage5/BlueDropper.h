#pragma once

#include <array>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

class GameManager;
class SoundManager;

// The dropper button (child 0 of the blue dropper). Once the dropper sits on its bacterium the
// button is made clickable; one squeeze drops the blue liquid, kills the bacterium and, 2.5 s
// later, replaces it with the next one of its chain. The squeeze latches for the life of the
// scene.
class BlueDropper : public engine::Behaviour {
  public:
    bool pressed = false;
    std::array<engine::SpriteRef, 2> dropperImage{};  // [0] at rest, [1] squeezed
    engine::Node* dropLet = nullptr;                  // the falling drop; default clip
    engine::Node* splash = nullptr;                   // the blue splash; default clip
    GameManager* gameManager = nullptr;
    SoundManager* soundManager = nullptr;

    BlueDropper();

    void Start() override;

    // The click of the dropper button.
    void DroperPressed();

  private:
    engine::Routine SplashImage();
    engine::Routine BlueDropperRemove();
    engine::Routine BlueDropperFalse();
    void SetImage(int index);
};
