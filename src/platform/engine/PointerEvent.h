#pragma once

#include "platform/engine/Math.h"

namespace engine {

// What a pointer callback receives. Positions and movement are in screen pixels (origin bottom
// left, y up); `delta` is the movement since the previous pointer event of the same press. The
// same in design units (the reference canvas) follow: what the game does with a touch should
// depend on those alone, so that it plays the same at any window size.
struct PointerEvent {
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;
    bool dragging = false;
    Vec2 world;
    Vec2 pressWorld;
    Vec2 worldDelta;
};

enum PointerMask : unsigned {
    kPointerNone = 0,
    kPointerDown = 1u << 0,
    kPointerBeginDrag = 1u << 1,
    kPointerDrag = 1u << 2,
    kPointerEndDrag = 1u << 3,
    kPointerUp = 1u << 4,
    kPointerClick = 1u << 5,
    kPointerAll = 0x3f,
};

}  // namespace engine
