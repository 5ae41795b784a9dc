/*
 * Cuts a sprite out of a texture, with a rectangle of zero size at the origin when the texture is
 * null.
 */
#include "platform/engine/Sprite.h"

#include <algorithm>

namespace engine {

SpriteRef SpriteFromTexture(TextureRef texture, TextureRect rect, Vec2 pivot, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    const float w = texture ? static_cast<float>(texture->width) : 0.0f;
    const float h = texture ? static_cast<float>(texture->height) : 0.0f;
    rect.x = std::clamp(rect.x, 0.0f, w);
    rect.y = std::clamp(rect.y, 0.0f, h);
    // x is already within 0..w, so this upper limit is never negative: w 100, x 80, width 50 gives
    // 20.
    rect.width = std::clamp(rect.width, 0.0f, w - rect.x);
    rect.height = std::clamp(rect.height, 0.0f, h - rect.y);
    s->texture = std::move(texture);
    s->textureRect = rect;
    s->pivot = pivot;
    return s;
}

}  // namespace engine
