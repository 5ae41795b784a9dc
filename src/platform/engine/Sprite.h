#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"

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

// Art is described, not drawn: a sprite is a named list of primitives plus an optional label.
struct Sprite {
    std::string name;
    std::vector<SpritePart> parts;
    std::string label;
    Color labelColor{0, 0, 0, 1};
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

}  // namespace engine
