#pragma once

#include "platform/engine/Component.h"

namespace engine {

// The UI canvas. Its scale factor is the number of screen pixels per canvas unit, which follows
// the screen (the 1920×1080 reference canvas fitted into the screen).
class Canvas : public Component {
  public:
    float scaleFactor() const;
};

}  // namespace engine
