#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Sprite.h"

namespace frontend {

class FontLibrary;

struct RasterRequest {
    int width = 0;
    int height = 0;
    float pixelsPerUnit = 1.0f;  // for outline widths, which are given in scene units
    bool greyed = false;
    std::uint32_t tint = 0xffffff;  // 0xRRGGBB multiplied into every pixel
};

// A rectangle of the picture in which every pixel is fully opaque (empty if none is worth it).
struct OpaqueCore {
    int x = 0, y = 0, w = 0, h = 0;
};

// Draws a described sprite (its primitives and label, over its texture if it has one) into
// ARGB8888 pixels with straight alpha and anti-aliased edges, from signed distances to each shape.
// Done once per sprite and size; the result is kept as a texture, with the image colour already
// in it: copies that are not tinted take the renderer's fast paths.
class SpriteRasterizer {
  public:
    explicit SpriteRasterizer(FontLibrary& fonts) : fonts_(fonts) {}

    // Returns the opaque core of the picture: copied without blending, it spares most of the
    // blending work for solid art.
    OpaqueCore Rasterize(const engine::Sprite& sprite, const RasterRequest& request,
                         std::vector<std::uint32_t>& pixels);
    // Whether the picture depends on the request's pixels per unit: only outlines (and the lines
    // they thicken) are measured in scene units, so a sprite without one looks the same at any.
    static bool UsesPixelsPerUnit(const engine::Sprite& sprite);
    // The share of its box's width a sprite's label may take at most.
    static constexpr float kLabelRoom = 0.8f;
    // Where the sprite's label is drawn in the request's pixels (origin top left) and at what
    // font size; false when it cannot be measured (no font).
    struct LabelPlacement {
        int px = 0;
        int x = 0, y = 0, w = 0, h = 0;
    };
    bool PlaceLabel(const engine::Sprite& sprite, const RasterRequest& request,
                    LabelPlacement& placed);

  private:
    void DrawPart(const engine::SpritePart& part, const RasterRequest& request,
                  std::vector<std::uint32_t>& pixels);
    void DrawLabel(const engine::Sprite& sprite, const RasterRequest& request,
                   std::vector<std::uint32_t>& pixels);

    FontLibrary& fonts_;
};

}  // namespace frontend
