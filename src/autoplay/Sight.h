#pragma once

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Node.h"

namespace autoplay {

// What a person sees of a node: the autoplay player acts only on what these say is there.
inline bool Shown(const engine::Node* n) { return n && n->activeInHierarchy(); }

// Shown and not faded out: a thing a person can see on the screen.
inline bool Seen(const engine::Node* n) {
    if (!Shown(n)) return false;
    const auto* image = n->GetComponent<engine::Image>();
    return !image || image->color().a > 0.05f;
}

// A control that answers a tap now: seen, with a clickable button, while the screen takes
// touches.
inline bool Clickable(const engine::Engine& engine, const engine::Node* n) {
    if (!Seen(n) || !engine.InputDispatcherActive()) return false;
    const auto* button = n->GetComponent<engine::Button>();
    return button && button->isActiveAndEnabled() && button->clickable();
}

// Nothing lies over the node's centre: a press there would reach it (or a node under it).
inline bool OnTop(const engine::Engine& engine, const engine::Node* n) {
    if (!n) return false;
    for (const engine::Node* at =
             engine.PointerTargetAt(engine.screen().WorldToScreen(n->position().xy()));
         at; at = at->parent()) {
        if (at == n) return true;
    }
    return false;
}

}  // namespace autoplay
