/*
 * Judges a message's picture by the rectangles and visibility of its nodes, not by rendered
 * pixels. One path finds the card and lists the sprite names on it in reading order. The other
 * tests the card and its visible children against the screen and the frame, then walks both node
 * trees for things the card covers, and gathers every complaint in one string.
 */
#include "support/MessagePictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "autoplay/Sight.h"
#include "game/ToolDraging.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"

namespace testing_support {

namespace {

using engine::Node;
using engine::Rect;

// Depth first, parent before children. It does not filter, and returning early from `visit` does
// not skip the subtree, so visitors must test visibility themselves.
void Walk(const Node& node, const std::function<void(const Node&)>& visit) {
    visit(node);
    for (const auto& child : node.children()) Walk(*child, visit);
}

bool Overlap(const Rect& a, const Rect& b) {
    // Strict comparison, so rectangles that merely touch do not overlap: widths 100 and 60 with
    // centres 80 apart give 160 < 160, which is false.
    return std::fabs(a.center.x - b.center.x) * 2 < a.size.x + b.size.x &&
           std::fabs(a.center.y - b.center.y) * 2 < a.size.y + b.size.y;
}

// Whether `inner` lies within `outer`, a unit spare for rounding.
bool Inside(const Rect& inner, const Rect& outer) {
    // With the screen's left edge at 0, a part starting at -1 still passes and one at -1.5 fails.
    return inner.center.x - inner.size.x * 0.5f >= outer.center.x - outer.size.x * 0.5f - 1 &&
           inner.center.x + inner.size.x * 0.5f <= outer.center.x + outer.size.x * 0.5f + 1 &&
           inner.center.y - inner.size.y * 0.5f >= outer.center.y - outer.size.y * 0.5f - 1 &&
           inner.center.y + inner.size.y * 0.5f <= outer.center.y + outer.size.y * 0.5f + 1;
}

std::string Describe(const Rect& r) {
    std::ostringstream out;
    // Turns centre and size into edges: centre (960, 540) and size (200, 100) read "860..1060 x
    // 490..590".
    out << r.center.x - r.size.x * 0.5f << ".." << r.center.x + r.size.x * 0.5f << " x "
        << r.center.y - r.size.y * 0.5f << ".." << r.center.y + r.size.y * 0.5f;
    return out.str();
}

// A node counts as within itself, so the card is excluded along with its children.
bool Within(const Node& node, const Node& ancestor) {
    for (const Node* at = &node; at; at = at->parent())
        if (at == &ancestor) return true;
    return false;
}

// A tool a player can pick up now, or a button that answers a tap now, with nothing over it.
bool Pressable(const engine::Engine& engine, const Node& node) {
    if (!autoplay::OnTop(engine, &node)) return false;
    if (autoplay::Clickable(engine, &node)) return true;
    // Tools are dragged rather than clicked, so the test above misses them.
    const auto* drag = node.GetComponent<ToolDraging>();
    return drag && drag->isActiveAndEnabled() && autoplay::Seen(&node);
}

}  // namespace

// Looks at direct children only and returns the first match, whether it is in view or not.
const Node* PictureCard(const Node& holder) {
    for (const auto& child : holder.children())
        if (child->name() == "picture") return child.get();
    return nullptr;
}

std::vector<std::string> PictureShown(const Node& holder) {
    const Node* card = PictureCard(holder);
    if (!autoplay::Seen(card)) return {};
    std::vector<const Node*> places;
    for (const auto& child : card->children()) {
        const auto* image = child->GetComponent<engine::Image>();
        if (autoplay::Seen(child.get()) && image && image->sprite() &&
            image->sprite()->name != "picture-then")
            places.push_back(child.get());
    }
    // Child order need not follow the layout, so the places are sorted by their x position.
    std::sort(places.begin(), places.end(),
              [](const Node* a, const Node* b) { return a->position().x < b->position().x; });
    std::vector<std::string> out;
    for (const Node* place : places)
        out.push_back(place->GetComponent<engine::Image>()->sprite()->name);
    return out;
}

std::string PictureFaults(engine::Engine& engine, const Node* card, const Node& frame) {
    if (!autoplay::Seen(card)) return "no picture shows in " + frame.Path();
    const Rect cardRect = card->WorldRect();
    // Centre and size, so the screen spans 0..1920 by 0..1080.
    const Rect screen{{960, 540}, {1920, 1080}};
    std::string out;
    // A single image without children is checked as its own only part.
    std::vector<const Node*> parts{card};
    for (const auto& child : card->children())
        if (autoplay::Seen(child.get())) parts.push_back(child.get());
    for (const Node* part : parts) {
        const Rect r = part->WorldRect();
        if (!Inside(r, screen)) out += part->Path() + " " + Describe(r) + " is off the screen; ";
        if (!Inside(r, frame.WorldRect()))
            out += part->Path() + " " + Describe(r) + " reaches out of " + frame.Path() + " " +
                   Describe(frame.WorldRect()) + "; ";
    }
    // Persistent nodes live in a tree of their own and can lie under the picture too.
    for (const Node* root : {&engine.sceneRoot(), &engine.persistentRoot()}) {
        Walk(*root, [&](const Node& node) {
            if (Within(node, *card) || !autoplay::Shown(&node)) return;
            // Only the card's own rectangle counts here, not those of children reaching beyond it.
            if (!Overlap(node.WorldRect(), cardRect)) return;
            const auto* text = node.GetComponent<engine::Text>();
            // Words matter only inside the frame, while a control or tool matters anywhere. Text
            // that matches here is reported once and not tested for a press.
            if (text && !text->text().empty() && Within(node, frame))
                out += card->Path() + " lies over the words of " + node.Path() + "; ";
            else if (Pressable(engine, node))
                out += card->Path() + " lies over " + node.Path() + "; ";
        });
    }
    return out;
}

}  // namespace testing_support
