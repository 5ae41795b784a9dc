#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/engine/Math.h"

namespace frontend::paint {

inline std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// A disabled control is drawn in a light grey of its own brightness and a little faded, so it
// still reads as the same control.
inline engine::Color Greyed(engine::Color c) {
    const float lum = 0.30f * c.r + 0.59f * c.g + 0.11f * c.b;
    const float g = 0.40f + 0.45f * lum;
    return {g, g, g, c.a * 0.75f};
}

inline engine::Color Multiply(engine::Color a, engine::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

inline SDL_Color ToSdl(engine::Color c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}
inline engine::Color ToColor(SDL_Color c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// Texture pixels are ARGB8888 with straight (not premultiplied) alpha.
inline std::uint32_t PackArgb(float r, float g, float b, float a) {
    return (std::uint32_t{ToByte(a)} << 24) | (std::uint32_t{ToByte(r)} << 16) |
           (std::uint32_t{ToByte(g)} << 8) | std::uint32_t{ToByte(b)};
}

}  // namespace frontend::paint
