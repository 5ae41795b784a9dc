/*
 * Copies chosen rectangles of a 32-bit surface into a tightly packed RGBA buffer covering the
 * whole surface, and appends the clipped rectangles to a list.
 */
#include "frontend/CanvasPixels.h"

#include <cstddef>

namespace frontend {

void CopyAsRgba(const SDL_Surface& argb, const std::vector<SDL_Rect>& rects,
                std::vector<std::uint8_t>& rgba, std::vector<int>& copied) {
    const int w = argb.w;
    const SDL_Rect all{0, 0, w, argb.h};
    // With an unchanged size, pixels outside the rectangles keep their earlier contents.
    rgba.resize(static_cast<std::size_t>(w) * argb.h * 4);
    const auto* rows = static_cast<const std::uint8_t*>(argb.pixels);
    for (const SDL_Rect& r : rects) {
        SDL_Rect c;
        // Clipping keeps both buffers' indices in range.
        if (!SDL_IntersectRect(&r, &all, &c)) continue;
        for (int y = c.y; y < c.y + c.h; ++y) {
            // ARGB8888 is B, G, R, A in memory.
            const std::uint8_t* in = rows + static_cast<std::size_t>(y) * argb.pitch + c.x * 4;
            std::uint8_t* out = rgba.data() + (static_cast<std::size_t>(y) * w + c.x) * 4;
            for (int x = 0; x < c.w; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                // The surface's own alpha is dropped; copied pixels are opaque.
                out[3] = 255;
            }
        }
        copied.insert(copied.end(), {c.x, c.y, c.w, c.h});
    }
}

}  // namespace frontend
