#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

enum class ClipProperty { Position, Scale, Alpha, Active, FillAmount };

struct ClipKey {
    float time = 0.0f;
    Vec3 value;  // Alpha, Active (non-zero = on) and FillAmount use x only
};

// A property animated along the clip. `target` names a descendant of the player's node by names
// joined with '/'; empty means the player's own node. Keys are sorted by time; values between
// keys are interpolated linearly, except Active, which steps.
struct ClipTrack {
    std::string target;
    ClipProperty property = ClipProperty::Position;
    std::vector<ClipKey> keys;
};

// A call of an operation of a behaviour on the player's node at a time of the clip.
struct ClipEvent {
    float time = 0.0f;
    std::string operation;
};

struct Clip {
    std::string name;
    float duration = 0.0f;
    bool loop = false;
    std::vector<ClipTrack> tracks;
    std::vector<ClipEvent> events;
};

using ClipRef = std::shared_ptr<const Clip>;

}  // namespace engine
