/*
 * Keeps the scene tree: each node owns its children and components, and tells the engine when the
 * tree, a component or its active state changes. World placement is computed lazily: a change
 * marks a subtree stale, and a later read refreshes the node from its ancestors down. A node is
 * active in the hierarchy when it and its ancestors are switched on, and SetHierarchyActive
 * carries such a change through the subtree. Engine callbacks may alter the tree, so links are set
 * before they run and checked again afterwards.
 */
#include "platform/engine/Node.h"

#include <algorithm>

#include "platform/engine/ClipPlayer.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"

namespace engine {

Engine& Component::engine() const { return node_->engine(); }

Node::Node(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {
    handle_ = engine_.RegisterNode(this);
}

Node::~Node() {
    // Children and components go first to last on every platform: a vector's own clear leaves the
    // order to the standard library (the page's goes last to first), and the order in which nodes
    // give back their handles' slots decides which slots later nodes get.
    for (auto& child : children_) child.reset();
    children_.clear();
    // Every component is reported detached before the first is destroyed, so the engine's callback
    // still finds the others alive.
    for (auto& c : components_) engine_.OnComponentDetached(*c);
    for (auto& c : components_) c.reset();
    components_.clear();
    // This comes last, so the node stays registered while its children and components are torn
    // down.
    engine_.UnregisterNode(this);
}

void Node::SetName(std::string name) {
    name_ = std::move(name);
    engine_.NoteTreeChanged();
}

// Climbs to the topmost ancestor; the persistent root itself therefore counts as persistent.
bool Node::persistent() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    return n == &engine_.persistentRoot();
}

void Node::MissingChild(int index) const {
    Fatal("scene asset broken: node '" + Path() + "' has no child " + std::to_string(index) +
          " (it has " + std::to_string(childCount()) + ")");
}

Node* Child(const Node* node, int index, std::string_view name) {
    if (!node) {
        Fatal("scene asset broken: no node to look up child " + std::to_string(index) + " '" +
              std::string(name) + "' in");
    }
    Node* child = node->GetChild(index);
    // Index and name must both match, so an asset whose children were reordered stops here instead
    // of handing back the wrong node.
    if (child->name() != name) {
        Fatal("scene asset broken: node '" + node->Path() + "' child " + std::to_string(index) +
              ": expected '" + std::string(name) + "', found '" + child->name() + "'");
    }
    return child;
}

// Looks at direct children only; among equal names the first wins.
Node* Node::FindChild(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

// Walks down one name per slash. An empty path gives this node, and "a/" gives the same as "a",
// since nothing is left after the slash.
Node* Node::Find(std::string_view path) const {
    const Node* n = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        n = n->FindChild(part);
        if (!n) return nullptr;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(n);
}

Node* Node::AddChild(std::string name) {
    auto child = std::make_unique<Node>(engine_, std::move(name));
    Node* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    engine_.NoteTreeChanged();
    // Activation waits until the child has its parent and its place in the list, because the
    // callbacks it sets off may look at the tree.
    if (activeInHierarchy_) raw->SetHierarchyActive(true);
    return raw;
}

// Hands ownership to the caller, or null when `child` is not a direct child. The active state is
// left as it was, for the caller to settle.
std::unique_ptr<Node> Node::DetachChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    owned->MarkWorldStale();
    engine_.NoteTreeChanged();
    return owned;
}

void Node::SetParent(Node* newParent) {
    // A node without a parent is not moved: ownership passes through the parent's list, and there
    // is none to take it from.
    if (!parent_ || !newParent || newParent == parent_) return;
    // Read before detaching, since the same local values mean another place under the new parent.
    // Only the position is kept; world scale follows the new parent.
    const Vec3 world = position();
    auto owned = parent_->DetachChild(this);
    parent_ = newParent;
    newParent->children_.push_back(std::move(owned));
    engine_.NoteTreeChanged();
    MarkWorldStale();
    SetPosition(world);
    // The move itself has not touched activeInHierarchy_, so the walk runs only if the new parent
    // changes the outcome.
    const bool shouldBeActive = activeSelf_ && newParent->activeInHierarchy_;
    if (shouldBeActive != activeInHierarchy_) SetHierarchyActive(shouldBeActive);
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    for (int i = 0; i < parent_->childCount(); ++i) {
        if (parent_->children_[static_cast<std::size_t>(i)].get() == this) return i;
    }
    return 0;
}

std::string Node::Path() const {
    // A container has an empty path and ends the climb below, so paths start just under it.
    if (isContainer_) return {};
    std::string path = name_;
    for (const Node* n = parent_; n && !n->isContainer_; n = n->parent_)
        path = n->name_ + "/" + path;
    return path;
}

void Node::MarkWorldStale() {
    worldStale_ = true;
    if (colliderCount_ != 0) engine_.NoteColliderNodeMoved(*this);
    for (const auto& c : children_) {
        // A stale child is skipped because its descendants are stale already. RefreshWorld keeps
        // that rule by never making a node fresh under a stale parent.
        if (!c->worldStale_) c->MarkWorldStale();
    }
}

// A scale of exactly 1 changes no bit of a product, so a parent of world scale 1 leaves the local
// values as they are.
void Node::RefreshWorld() const {
    if (!parent_) {
        worldPosition_ = localPosition_;
        worldScale_ = localScale_;
        worldStale_ = false;
        return;
    }
    // Recurses up to the nearest fresh ancestor, then fills in values on the way back down.
    if (parent_->worldStale_) parent_->RefreshWorld();
    const Vec3 ps = parent_->worldScale_;
    // With the parent at x 10 and scale 2, a local x of 3 lands at 16.
    worldPosition_ = parent_->worldPosition_ + Scale(localPosition_, ps);
    worldScale_ = Scale(localScale_, ps);
    worldStale_ = false;
}

void Node::SetPosition(Vec3 world) {
    if (!parent_) {
        SetLocalPosition(world);
        return;
    }
    Vec3 ps = parent_->lossyScale();
    Vec3 d = world - parent_->position();
    // On an axis where the parent's scale is 0 every local value lands on the parent, so 0 is used
    // rather than dividing. Otherwise a world x of 16 under a parent at 10 with scale 2 gives 3.
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    SetLocalPosition({div(d.x, ps.x), div(d.y, ps.y), div(d.z, ps.z)});
}

Rect Node::WorldRect() const {
    Vec3 p, s;
    WorldPlacement(p, s);
    // A negative scale mirrors the node, but the rectangle's size must stay positive.
    return {p.xy(), {size_.x * std::fabs(s.x), size_.y * std::fabs(s.y)}};
}

bool Node::IsRaycastTarget() const {
    for (const auto& c : components_) {
        if (c->IsRaycastTarget()) return true;
    }
    return false;
}

void Node::Attach(std::unique_ptr<Component> component) {
    component->node_ = this;
    // The casts are done once here and stored, so later type checks need no dynamic_cast.
    component->asBehaviour_ = dynamic_cast<Behaviour*>(component.get());
    component->asCollider_ = dynamic_cast<Collider2D*>(component.get());
    component->asImage_ = dynamic_cast<const Image*>(component.get());
    component->asClipPlayer_ = dynamic_cast<const ClipPlayer*>(component.get());
    // The reference is taken first because the move leaves `component` empty.
    Component& c = *component;
    components_.push_back(std::move(component));
    engine_.OnComponentAttached(*this, c);
}

// Sets the node's own switch. Under an inactive parent that is all that happens; the choice takes
// effect when the parent's activation walk reaches this node.
void Node::SetActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    activeSelf_ = on;
    if (engine_.trace().enabled() && !isContainer_) {
        engine_.trace().Write("active", {{"node", Path()}, {"on", on}});
    }
    // A node without a parent counts as under an inactive one, so this call cannot make it active.
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : false;
    const bool shouldBeActive = on && parentActive;
    if (shouldBeActive != activeInHierarchy_) SetHierarchyActive(shouldBeActive);
}

void Node::SetActiveInHierarchy(bool on) {
    activeInHierarchy_ = on;
    engine_.NoteTreeChanged();
    engine_.NoteNodeActive(*this, on);
}

// Walks the subtree that changes visibility, pre-order, telling the engine about each node.
// A node switched off or destroyed by a wake or enable step of the walk is left as it is.
void Node::SetHierarchyActive(bool on) {
    if (on) {
        if (destroyed_ || !activeSelf_) return;
        // Set before the callback, so the node already counts as active during its own wake step,
        // and children added there are activated by AddChild.
        SetActiveInHierarchy(true);
        engine_.OnNodeActivated(*this);
        // A wake step may add, move or destroy children: walk a snapshot and skip what left.
        std::vector<NodeHandle> snapshot;
        snapshot.reserve(children_.size());
        for (const auto& c : children_) snapshot.push_back(c->handle());
        for (NodeHandle h : snapshot) {
            // A callback may have switched this node off again, and that call has already dealt
            // with the children.
            if (!activeInHierarchy_) return;
            Node* child = engine_.Resolve(h);
            if (!child || child->parent_ != this) continue;
            // A child may have been activated by an earlier callback; the check keeps it from
            // being announced twice.
            if (child->activeSelf_ && !child->activeInHierarchy_) child->SetHierarchyActive(true);
        }
    } else {
        if (!activeInHierarchy_) return;
        SetActiveInHierarchy(false);
        engine_.OnNodeDeactivated(*this);
        for (std::size_t i = 0; i < children_.size(); ++i) {
            Node* child = children_[i].get();
            // Children that were off already are passed over, so the engine hears only about nodes
            // that change.
            if (child->activeInHierarchy_) child->SetHierarchyActive(false);
        }
    }
}

}  // namespace engine
