#pragma once

#include <memory>
#include <string>

#include "platform/engine/Image.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace frontend_test {

// Scene-building shorthands for the front end's tests: nodes placed by world centre and size on
// the 1920×1080 canvas (the scene root sits at the origin).
inline engine::Node* Place(engine::Node& parent, const std::string& name, engine::Vec2 center,
                           engine::Vec2 size) {
    engine::Node* n = parent.AddChild(name);
    n->SetLocalPosition({center.x, center.y, 0.0f});
    n->SetSize(size);
    return n;
}

inline engine::SpriteRef OneShape(const std::string& name, engine::Shape shape, engine::Color fill,
                                  engine::Color outline = {0, 0, 0, 0}, float outlineWidth = 0.0f) {
    return engine::OneShapeSprite(name, shape, fill, outline, outlineWidth);
}

inline engine::Image* AddImage(engine::Node& node, engine::SpriteRef sprite,
                               engine::Color colour = {1, 1, 1, 1}) {
    auto* image = node.AddComponent<engine::Image>(std::move(sprite));
    image->SetColor(colour);
    return image;
}

}  // namespace frontend_test
