#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Texture.h"

namespace engine {

enum class Shape { Rect, RoundedRect, Ellipse, Triangle, Line };

// One primitive of a sprite, placed in the sprite's own unit square: (0,0) bottom left, (1,1) top
// right.
struct SpritePart {
    Shape shape = Shape::Rect;
    Vec2 center{0.5f, 0.5f};
    Vec2 size{1.0f, 1.0f};
    Color fill{1, 1, 1, 1};
    Color outline{0, 0, 0, 0};
    float outlineWidth = 0.0f;  // in scene units
    float rotation = 0.0f;      // degrees, counter-clockwise; only triangles and lines use it
};

// A rectangle of a texture in its pixels, measured from the texture's bottom left corner.
struct TextureRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Art is described, not drawn: a sprite is a named list of primitives plus an optional label.
// A sprite made from a texture (a downloaded picture) shows that rectangle of it instead, scaled
// into wherever it is drawn; its pivot is the point of the rectangle it turns and is placed about
// (0..1 each way, from the bottom left).
struct Sprite {
    std::string name;
    std::vector<SpritePart> parts;
    std::string label;
    Color labelColor{0, 0, 0, 1};
    // The box the label is fitted into, in the unit square, with a margin all round: the face of
    // the shape that carries it (a bulb, a bag, a vial), not the whole picture.
    Vec2 labelCenter{0.5f, 0.5f};
    Vec2 labelSize{1.0f, 1.0f};
    TextureRef texture;
    TextureRect textureRect;
    Vec2 pivot{0.5f, 0.5f};
};

using SpriteRef = std::shared_ptr<const Sprite>;

// A sprite of a single primitive filling its unit square.
inline SpriteRef OneShapeSprite(std::string name, Shape shape, Color fill,
                                Color outline = {0, 0, 0, 0}, float outlineWidth = 0.0f) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    SpritePart part;
    part.shape = shape;
    part.fill = fill;
    part.outline = outline;
    part.outlineWidth = outlineWidth;
    s->parts.push_back(part);
    return s;
}

// A sprite over `rect` of `texture`, the rectangle held to the texture's bounds.
SpriteRef SpriteFromTexture(TextureRef texture, TextureRect rect, Vec2 pivot,
                            std::string name = "texture");

}  // namespace engine
