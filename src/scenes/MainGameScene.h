#pragma once

#include "platform/engine/Node.h"

namespace scenes {

// The treatment scene "6-MainGame": the GameManager node, the camera, the input dispatcher, the
// scene's own copies of the persistent players and the ad controller, and the canvas with the
// background, the seven stage roots, the settings panel, the pop-up and the ad notice.
//
// Top level, in this order: GameManager, cam, eventSystem, SoundManager, MusicManager,
// AdsManager, canvas. Canvas children: 0 backGroundImage, 1..7 scene1..scene7, then soundButton,
// homeButton, setting, popUp, adText.
void BuildMainGame(engine::Node& sceneRoot);

// The scene's camera node (it carries the stage-5 stick behaviour), found from any node of the
// scene.
engine::Node& CameraNode(engine::Node& anyNodeOfTheScene);

}  // namespace scenes
