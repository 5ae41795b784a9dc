#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Marks the node that delivers touches to the UI. While no such node is active, no pointer event
// reaches anything (the raw input state can still be read).
class InputDispatcher : public Component {};

}  // namespace engine
