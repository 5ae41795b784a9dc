#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Sprite.h"

namespace engine {

enum class FillMethod { Horizontal, Vertical };

// A UI image: a sprite drawn in the node's rectangle, tinted by a colour with alpha, drawn up to
// its fill amount (0..1, from the left or the bottom).
class Image : public Component {
  public:
    Image() = default;
    explicit Image(SpriteRef sprite) : sprite_(std::move(sprite)) {}

    const SpriteRef& sprite() const { return sprite_; }
    void SetSprite(SpriteRef sprite) { sprite_ = std::move(sprite); }
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    void SetAlpha(float a) { color_.a = a; }
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m) { fillMethod_ = m; }
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) { raycastTarget_ = on; }
    bool IsRaycastTarget() const override { return raycastTarget_; }

  private:
    SpriteRef sprite_;
    Color color_{1, 1, 1, 1};
    float fillAmount_ = 1.0f;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    bool raycastTarget_ = true;
};

}  // namespace engine
