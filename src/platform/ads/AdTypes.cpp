/*
 * Works out the size of an anchored adaptive banner and names the personalisation marks.
 */
#include "platform/ads/AdTypes.h"

#include <algorithm>

namespace ads {

AdSize AdSize::AnchoredAdaptive(engine::Orientation orientation, int width) {
    width = std::max(width, 1);
    // Integer division: a portrait width of 400 gives 57, and a landscape width of 640 gives 40,
    // which the clamp raises to 50.
    const int height = orientation == engine::Orientation::Landscape ? width / 16 : width / 7;
    return {Kind::AnchoredAdaptive, width, std::clamp(height, 50, 90)};
}

std::string_view ToString(Personalisation personalisation) {
    return personalisation == Personalisation::Personalised ? "personalised" : "non-personalised";
}

}  // namespace ads
