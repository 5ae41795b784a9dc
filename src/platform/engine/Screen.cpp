/*
 * Fits the reference canvas into the pixel size and gives canvases the resulting scale.
 */
#include "platform/engine/Screen.h"

#include <algorithm>

#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"

namespace engine {

void Screen::SetSize(int width, int height) {
    // At least one pixel per side keeps the scale above zero; ScreenToWorld divides by it.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    scale_ = std::min(width_ / kReferenceWidth, height_ / kReferenceHeight);
    // Half the spare pixels go on each side: 1280x1024 leaves offsets of 0 and 152.
    offset_ = {(width_ - kReferenceWidth * scale_) * 0.5f,
               (height_ - kReferenceHeight * scale_) * 0.5f};
}

float Canvas::scaleFactor() const { return engine().screen().scaleFactor(); }

}  // namespace engine
