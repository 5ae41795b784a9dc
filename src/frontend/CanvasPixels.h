#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace frontend {

// The picture of an ARGB8888 surface as a canvas takes it: R, G, B, A bytes, opaque, row after
// row. Only the given rectangles are copied (the rest of `rgba` keeps what it held); the ones that
// reach inside the surface are appended to `copied` as x, y, w, h, clipped to it.
void CopyAsRgba(const SDL_Surface& argb, const std::vector<SDL_Rect>& rects,
                std::vector<std::uint8_t>& rgba, std::vector<int>& copied);

}  // namespace frontend
