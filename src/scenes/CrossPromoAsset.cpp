#include "scenes/CrossPromoAsset.h"

#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Image.h"
#include "platform/engine/ScreenAnchor.h"
#include "scenes/ClipLibrary.h"
#include "scenes/SceneKit.h"
#include "services/CrossPromo.h"

namespace scenes {

using engine::Node;

namespace {

// To the right of the quit pop-up's panel, clear of its yes and no buttons.
constexpr engine::Vec2 kAt{1665, 540};
constexpr engine::Vec2 kFrame{330, 330};
constexpr engine::Vec2 kPicture{280, 280};
constexpr float kBob = 16.0f;
constexpr float kBobSeconds = 1.6f;

}  // namespace

Node* AddCrossPromo(Node& parent) {
    Node* node = SceneKit::Group(parent, "CrossPromo");
    auto* promo = node->AddComponent<CrossPromo>();

    // The tap listener is wired by the promotion once a picture is ready.
    Node* button =
        SceneKit::AddButton(*node, "CrossPromoGO", kAt, kFrame, "cross-promo-frame", {}, false);
    Node* icon = SceneKit::Add(*button, "cpIcon", kAt, kPicture, "cross-promo-picture", false);
    engine::ScreenAnchor::Attach(*button, {1, 0});

    const engine::Vec3 rest = SceneKit::Local(*button);
    const engine::Vec3 up = rest + engine::Vec3{0, kBob, 0};
    SceneKit::Player(*button).AddClip(
        ClipLibrary::Builder("CrossPromoAttention", kBobSeconds, true)
            .Track(engine::ClipProperty::Position,
                   {{0, rest}, {kBobSeconds * 0.5f, up}, {kBobSeconds, rest}})
            .Build());
    button->AddComponent<engine::Animator>()->BindBool("Animate", "CrossPromoAttention", "");

    promo->CrossPromoGO = button;
    promo->cpIcon = icon->GetComponent<engine::Image>();
    return node;
}

}  // namespace scenes
