// The pictures that say a message without words: the card they lie on and the arrow from one
// step to the next. The steps themselves are the game's own tools and children.
#include "scenes/ArtKit.h"

namespace scenes::art {

void AddPictureArt(Registry& m) {
    constexpr Color kSky{0.35f, 0.55f, 0.95f, 1};
    AddTable(
        m, {
               {"picture-card", {Round(0.5f, 0.5f, 1, 1, {0.93f, 0.97f, 1, 1}, kSky, 6)}},
               // Points right: the next picture is the next step.
               {"picture-then",
                {Box(0.32f, 0.5f, 0.42f, 0.24f, kSky), Tri(0.70f, 0.5f, 0.62f, 0.40f, -90, kSky)}},
           });
}

}  // namespace scenes::art
