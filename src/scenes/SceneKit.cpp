/*
 * Builds the nodes that scene layouts are made of and attaches their images, colliders, behaviours
 * and clips. Add makes the placed node, and the builders for buttons, tool icons, targets,
 * highlights, hint hands and bursts start from it and then put on what they need. Layouts speak in
 * world positions while clips work in the space of the node's parent, so Local and LocalOf supply
 * the parent-space positions at the moment a clip is built. A node and its parent must therefore
 * stand in place before the node's clips are made.
 */
#include "scenes/SceneKit.h"

#include "game/ToolCollider.h"
#include "game/ToolDraging.h"
#include "platform/engine/Button.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "scenes/ArtCatalogue.h"
#include "scenes/ClipLibrary.h"
#include "scenes/PlayOnEnable.h"

namespace scenes {

using engine::Node;
using engine::Vec2;
using engine::Vec3;

namespace {
constexpr Vec2 kHandSize{110, 120};
// The hand's fingertip is at its top left: the hand sits below and right of what it points at.
constexpr Vec2 kFingertip{18, -52};
}  // namespace

Node* SceneKit::Add(Node& parent, const std::string& name, Vec2 at, Vec2 size,
                    const std::string& sprite, bool active) {
    Node* n = parent.AddChild(name);
    n->SetPosition({at.x, at.y, 0});
    n->SetSize(size);
    if (!sprite.empty()) {
        auto* image =
            n->AddComponent<engine::Image>(n->engine().words().Picture(ArtCatalogue::Get(sprite)));
        // AddButton and AddToolIcon switch this back on for their own image after calling Add.
        image->SetRaycastTarget(false);
    }
    if (!active) n->SetActive(false);
    return n;
}

Node* SceneKit::Group(Node& parent, const std::string& name, bool active) {
    Node* n = parent.AddChild(name);
    if (!active) n->SetActive(false);
    return n;
}

// Needs a sprite: with an empty one Add attaches no image, and the touch setting below has nothing
// to act on.
Node* SceneKit::AddButton(Node& parent, const std::string& name, Vec2 at, Vec2 size,
                          const std::string& sprite, std::function<void()> onTap, bool active) {
    Node* n = Add(parent, name, at, size, sprite, active);
    n->GetComponent<engine::Image>()->SetRaycastTarget(true);
    auto* button = n->AddComponent<engine::Button>();
    // Calling an empty std::function throws, so an empty onTap is not registered as a listener.
    if (onTap) button->AddListener(std::move(onTap));
    return n;
}

Node* SceneKit::AddToolIcon(Node& parent, const std::string& name, const std::string& tag, Vec2 at,
                            const std::string& sprite, bool active) {
    Node* n = Add(parent, name, at, kIconSize, sprite, active);
    n->GetComponent<engine::Image>()->SetRaycastTarget(true);
    n->SetTag(tag);
    // The contact box is smaller than the picture, 110 against 150 units a side, so the edges of
    // two pictures can overlap before the tool counts as touching.
    engine::Collider2D::Box(n, kIconCollider);
    n->AddComponent<engine::ClipPlayer>();
    n->AddComponent<ToolDraging>();
    return n;
}

// The resting place is read here, once: the icon must already be where it belongs in the tray, and
// moving it later does not change where `detach` brings it.
engine::ClipPlayer& SceneKit::AddAttachClips(Node& icon, const std::string& attach,
                                             const std::string& detach) {
    auto& clips = Player(icon);
    clips.AddClip(ClipLibrary::FadeOut(attach));
    clips.AddClip(ClipLibrary::ReturnTo(detach, Local(icon)));
    return clips;
}

engine::ClipPlayer& SceneKit::AddAttachClipsPerPatient(Node& icon, const std::string& attachSuffix,
                                                       const std::string& detachSuffix) {
    auto& clips = Player(icon);
    ClipLibrary::AddPerPatient(clips, attachSuffix, ClipLibrary::FadeOut("attach"));
    ClipLibrary::AddPerPatient(clips, detachSuffix, ClipLibrary::ReturnTo("detach", Local(icon)));
    return clips;
}

engine::ClipRef SceneKit::SettleAt(const std::string& name, const Node& tool, Vec2 at) {
    // One key at time 0 puts the tool in place at the start, and the remaining 0.25 seconds have
    // no other key to move it.
    return ClipLibrary::Builder(name, 0.25f)
        .Track(engine::ClipProperty::Position, {{0, LocalOf(tool, at)}})
        .Build();
}

Node* SceneKit::AddTarget(Node& parent, const std::string& name, const std::string& tag, Vec2 at,
                          Vec2 size) {
    Node* n = Add(parent, name, at, size);
    n->SetTag(tag);
    engine::Collider2D::Box(n, size);
    n->AddComponent<ToolCollider>();
    return n;
}

Node* SceneKit::AddHighlight(Node& parent, const std::string& name, Vec2 at, Vec2 size,
                             const std::string& tool) {
    Node* n = Add(parent, name, at, size, "highlight-" + tool, false);
    PlayWhenShown(*n, ClipLibrary::Pulse("HighlightPulseAnim", 0.8f, true));
    return n;
}

Node* SceneKit::AddTapHint(Node& parent, const std::string& name, Vec2 at, bool active) {
    Node* n = Add(parent, name, at - kFingertip, kHandSize, "hint-hand", active);
    PlayWhenShown(*n, ClipLibrary::Tap("HandPointerTapAnim", Local(*n)));
    return n;
}

Node* SceneKit::AddWayHint(Node& parent, const std::string& name, Vec2 from, Vec2 to, bool active) {
    Node* n = Add(parent, name, from - kFingertip, kHandSize, "hint-hand", active);
    // The clip needs both ends in the parent's space: the start is read from the node, which Add
    // has just placed there, and the end is converted by LocalOf.
    PlayWhenShown(*n,
                  ClipLibrary::Way("HandPointerWayAnim", Local(*n), LocalOf(*n, to - kFingertip)));
    return n;
}

Node* SceneKit::AddToolHints(Node& parent, const std::string& name, Vec2 tray, Vec2 target,
                             std::initializer_list<const char*> wayAlsoAs) {
    // The group starts hidden with "atTray" on and "toTarget" off inside it, so showing the group
    // shows the tapping hand first.
    Node* group = Group(parent, name, false);
    AddTapHint(*group, "atTray", tray);
    AlsoAs(AddWayHint(*group, "toTarget", tray, target), wayAlsoAs);
    return group;
}

// The node must have its default clip by now, as AddWayHint gives it through PlayWhenShown; the
// copies are made from that clip.
Node* SceneKit::AlsoAs(Node* node, std::initializer_list<const char*> names) {
    auto& player = Player(*node);
    for (const char* name : names) player.AddClip(ClipLibrary::Renamed(player.defaultClip(), name));
    return node;
}

engine::ClipPlayer& SceneKit::AddBurst(Node& parent, const std::string& name, Vec2 at, Vec2 size) {
    Node* burst = Add(parent, name, at, size, "attach-pop");
    // Hidden by its alpha and not by switching the node off: the node stays active, and a clip
    // that raises the alpha is enough to show it.
    burst->GetComponent<engine::Image>()->SetAlpha(0);
    return Player(*burst);
}

// The clip goes in before the behaviour that plays it, so a default is there when the behaviour
// first runs. Each call adds another PlayOnEnable, so call this once for a node.
void SceneKit::PlayWhenShown(Node& node, engine::ClipRef clip) {
    Player(node).AddClip(std::move(clip), true);
    node.AddComponent<PlayOnEnable>();
}

engine::ClipPlayer& SceneKit::Player(Node& node) {
    if (auto* p = node.GetComponent<engine::ClipPlayer>()) return *p;
    return *node.AddComponent<engine::ClipPlayer>();
}

// Undoes the parent's offset and then its scale; a rotation of the parent is not taken into
// account. With the parent at (960, 540) and scale 2, world (1160, 540) becomes local (100, 0).
// Without a parent, world and local are the same.
Vec3 SceneKit::LocalOf(const Node& node, Vec2 world) {
    const Node* parent = node.parent();
    if (!parent) return {world.x, world.y, 0};
    const Vec3 p = parent->position();
    const Vec3 s = parent->lossyScale();
    // A parent scaled to zero on an axis gives 0 there, where a plain division would put infinity
    // or NaN into a clip's key.
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {div(world.x - p.x, s.x), div(world.y - p.y, s.y), 0};
}

std::string SceneKit::Entry(const std::string& field, int index) {
    return field + "[" + std::to_string(index) + "]";
}

}  // namespace scenes
