#pragma once

namespace scenes {

// How the program was asked to draw, registered as a service by the program; absent means every
// option is off.
struct DisplayOptions {
    bool showFps = false;  // draw the frames-per-second label (the display measures either way)
};

}  // namespace scenes
