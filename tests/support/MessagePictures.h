#pragma once

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"

namespace testing_support {

// A message's picture as a player sees it: the card named "picture" under `holder`, and the
// sprites of its places in view, left to right, the arrows between them left out. Empty when
// there is no such card or nothing shows on it.
const engine::Node* PictureCard(const engine::Node& holder);
std::vector<std::string> PictureShown(const engine::Node& holder);

// What is wrong with where a picture (a card of them, or one image) lies now, or "" when nothing
// is: no picture in view, a part of it off the screen or outside `frame` (its pop-up or its
// card), or the picture over a control or a tool a player can press now, or over the words of
// `frame`.
std::string PictureFaults(engine::Engine& engine, const engine::Node* picture,
                          const engine::Node& frame);

}  // namespace testing_support
