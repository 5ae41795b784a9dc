#pragma once

#include "platform/engine/ChildLink.h"

// The child-index contract of the patient selection screen: every carousel card carries the
// button that chooses its patient at index 0, and the controller wires it with the card's own
// patient number, so card i always chooses patient i.
namespace selection::characters {
inline constexpr engine::ChildLink chooseButton{0, "chooseButton"};
}  // namespace selection::characters
