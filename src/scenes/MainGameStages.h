#pragma once

#include "game/GameManager.h"
#include "platform/engine/Node.h"

namespace scenes {

// Builders of the seven stage subtrees of the treatment scene "6-MainGame". Each builds the
// stage under its root (already created, named after the GameManager field, and switched on
// for stage 1 only) and sets GameManager's fields for it.
void BuildStage1(engine::Node& scene1, GameManager& gm);
void BuildStage2(engine::Node& scene2, GameManager& gm);
void BuildStage3(engine::Node& scene3, GameManager& gm);
void BuildStage4(engine::Node& scene4, GameManager& gm);
void BuildStage5(engine::Node& scene5, GameManager& gm);
void BuildStage6(engine::Node& scene6, GameManager& gm);
void BuildStage7(engine::Node& scene7, GameManager& gm);

}  // namespace scenes
