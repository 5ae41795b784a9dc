/*
 * Builds the consent dialog as a small tree of engine nodes under the persistent root and routes
 * both buttons to one callback. Children are added in the order of their documented indexes, so
 * moving a call in Show changes the layout others may rely on. Tapping a button neither closes the
 * form nor blocks a second tap; both are left to the callback, as LocalConsent::Answered does.
 */
#include "platform/consent/ConsentForm.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"

namespace consent {
namespace {

using engine::Color;
using engine::Node;
using engine::Shape;
using engine::Vec2;

constexpr Color kWhite{1, 1, 1, 1};

Node* AddImage(Node& parent, const char* name, Vec2 at, Vec2 size, engine::SpriteRef sprite) {
    Node* node = parent.AddChild(name);
    node->SetPosition({at.x, at.y, 0});
    node->SetSize(size);
    node->AddComponent<engine::Image>(std::move(sprite));
    return node;
}

// Both answers are the same size and equally plain to see: declining is as easy as consenting.
void AddAnswer(Node& form, const char* name, const std::string& label, float x, Color fill,
               std::function<void()> tapped) {
    // Positions name a node's middle, as the full-screen backdrop at the centre shows. At 700 and
    // 1220 the 460-wide buttons span 470 to 930 and 990 to 1450, which leaves 60 between them.
    Node* node = AddImage(form, name, {x, 330}, {460, 150},
                          engine::OneShapeSprite(std::string("consent-") + name, Shape::RoundedRect,
                                                 fill, {1, 1, 1, 1}, 4.0f));
    // Small enough that the longer answer keeps clear of its button's rounded ends.
    node->AddComponent<engine::Text>(label, 48.0f)->SetColor(kWhite);
    node->AddComponent<engine::Button>()->AddListener(std::move(tapped));
}

}  // namespace

Node* ConsentForm::Show(engine::Engine& engine, std::function<void(bool consented)> answered) {
    Node* form = engine.persistentRoot().AddChild(kNodeName);
    const Vec2 centre{engine::Screen::kReferenceWidth / 2, engine::Screen::kReferenceHeight / 2};
    AddImage(*form, "backdrop", centre,
             {engine::Screen::kReferenceWidth, engine::Screen::kReferenceHeight},
             engine::OneShapeSprite("consent-backdrop", Shape::Rect, {0, 0, 0, 0.6f}));
    AddImage(*form, "panel", centre, {1240, 680},
             engine::OneShapeSprite("consent-panel", Shape::RoundedRect, kWhite,
                                    {0.55f, 0.60f, 0.70f, 1}, 4.0f));
    Node* text = form->AddChild("text");
    text->SetPosition({centre.x, 640, 0});
    text->SetSize({1080, 300});
    text->AddComponent<engine::Text>(engine.words().Tr(kText), 52.0f)
        ->SetColor({0.15f, 0.18f, 0.25f, 1});
    // Both listeners share one function object, so any state inside `answered` is the same for
    // either button, and it lives as long as a listener holds it.
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(answered));
    AddAnswer(*form, "consentButton", engine.words().Tr(kConsentLabel), 700,
              {0.24f, 0.62f, 0.32f, 1}, [shared] { (*shared)(true); });
    AddAnswer(*form, "declineButton", engine.words().Tr(kDeclineLabel), 1220,
              {0.30f, 0.45f, 0.72f, 1}, [shared] { (*shared)(false); });
    return form;
}

}  // namespace consent
