#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Node.h"

namespace scenes {

// The persistent objects of the screens, which the logo scene creates and a scene started on its
// own carries copies of; the single-instance rules remove the copies.
engine::Node* AddGlobalObject(engine::Node& parent);
// The rate-us dialog, closed: a panel with five stars, a rate button and a not-now button. The
// stars' taps, the rate button and the not-now button are bound to the dialog.
engine::Node* AddRating(engine::Node& parent);
// The frames-per-second display in the top left corner; its label is drawn only when
// `showText`, and the display measures either way.
engine::Node* AddFPSMonitor(engine::Node& parent, bool showText);

// What every screen has after its controller: the input dispatcher, its own copies of the sound and
// music players and the ad controller, and the 1920x1080 canvas with the screen's background.
// Returns the canvas.
engine::Node& AddScreenBase(engine::Node& root, const std::string& background);

// The full-screen "Loading..." overlay a screen shows while it waits to leave, hidden.
engine::Node* AddLoadingOverlay(engine::Node& canvas);

// A label that reveals `text` one unit at a time, on a node of its own that no other behaviour
// writes.
engine::Node* AddTypeWriter(engine::Node& parent, const std::string& name, engine::Vec2 at,
                            engine::Vec2 size, const std::string& text, float fontSize = 56.0f);

}  // namespace scenes
