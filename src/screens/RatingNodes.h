#pragma once

#include "platform/engine/ChildLink.h"

// The child-index contract of the rating dialog: every star carries a child at index 0, which the
// dialog switches off on the last three stars when a star is chosen.
namespace rating::Stars {
inline constexpr engine::ChildLink shine{0, "shine"};
}  // namespace rating::Stars
