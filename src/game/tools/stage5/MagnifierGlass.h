#pragma once

#include "platform/engine/Behaviour.h"
#include "platform/engine/Collider2D.h"

class GameManager;

// The microscope glass that the stick moves. Touching a bacterium, it snaps onto it and offers
// the tool that kills that kind of bacterium; the offered tool parks the glass (JoyStick) until
// the treatment hides the tool again.
class MagnifierGlass : public engine::Behaviour {
  public:
    GameManager* gameManager = nullptr;

    void Start() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

  private:
    void FindGameManager();
};
