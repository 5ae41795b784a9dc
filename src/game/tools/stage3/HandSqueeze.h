#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Behaviour.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

class GameManager;

// The squeeze control on the patient's hand (stage 3, and again in stage 6): one tap closes the
// hand into a fist in three frames 0.5 s apart, then shows the vein control and hides itself.
class HandSqueeze : public engine::Behaviour {
  public:
    engine::Node* hand = nullptr;               // the hand image; its child 7 is the vein control
    std::vector<engine::SpriteRef> handImages;  // [1], [2], [3]: the squeeze frames
    GameManager* gameManager = nullptr;

    HandSqueeze();

    // The squeeze control.
    void HandForward();

    void Start() override;

  private:
    engine::Routine Hand2Image();
    engine::Routine Hand3Image();
    engine::Routine Hand4Image();

    void SetHandImage(int index);

    std::int32_t characterNumber = 0;
};
