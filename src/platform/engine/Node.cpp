#include "platform/engine/Node.h"

#include <algorithm>

#include "platform/engine/Collider2D.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

Engine& Component::engine() const { return node_->engine(); }

Node::Node(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {
    handle_ = engine_.RegisterNode(this);
}

Node::~Node() {
    children_.clear();
    for (auto& c : components_) engine_.OnComponentDetached(*c);
    components_.clear();
    engine_.UnregisterNode(this);
}

void Node::SetName(std::string name) {
    name_ = std::move(name);
    engine_.NoteTreeChanged();
}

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
    if (child->name() != name) {
        Fatal("scene asset broken: node '" + node->Path() + "' child " + std::to_string(index) +
              ": expected '" + std::string(name) + "', found '" + child->name() + "'");
    }
    return child;
}

Node* Node::FindChild(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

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
    if (activeInHierarchy_) raw->SetHierarchyActive(true);
    return raw;
}

std::unique_ptr<Node> Node::DetachChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    engine_.NoteTreeChanged();
    return owned;
}

void Node::SetParent(Node* newParent) {
    if (!parent_ || !newParent || newParent == parent_) return;
    const Vec3 world = position();
    auto owned = parent_->DetachChild(this);
    parent_ = newParent;
    newParent->children_.push_back(std::move(owned));
    engine_.NoteTreeChanged();
    SetPosition(world);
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
    if (isContainer_) return {};
    std::string path = name_;
    for (const Node* n = parent_; n && !n->isContainer_; n = n->parent_)
        path = n->name_ + "/" + path;
    return path;
}

Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_) s = Scale(s, n->localScale_);
    return s;
}

// The world position is the parent's world position plus the local position scaled by the
// parent's world scale, each world scale being the product of the local scales from the node up.
// One walk up collects the chain, then the sums and products are made top down in the very order
// of that definition, so every bit of the result is as the definition gives it.
void Node::WorldPlacement(Vec3& position, Vec3& scale) const {
    constexpr int kChain = 32;
    const Node* chain[kChain];
    int depth = 0;
    for (const Node* n = this; n; n = n->parent_) {
        if (depth == kChain) {  // deeper than any scene: the definition as it stands
            position = parent_->position() + Scale(localPosition_, parent_->lossyScale());
            scale = lossyScale();
            return;
        }
        chain[depth++] = n;
    }
    // The world scale of chain[k]: its own scale times those of its ancestors, from it up. A
    // factor of exactly 1 changes no bit of a product, so the products leave out the nodes whose
    // scale is exactly 1 (most nodes) and multiply the others in the same order: the same bits.
    int scaled[kChain];  // the chain's nodes of another scale, from the node up
    int scaledCount = 0;
    for (int a = 0; a < depth; ++a) {
        const Vec3 s = chain[a]->localScale_;
        if (s.x != 1.0f || s.y != 1.0f || s.z != 1.0f) scaled[scaledCount++] = a;
    }
    // `from`: the first entry of `scaled` at or above chain[k].
    auto worldScale = [&](int from) {
        if (from >= scaledCount) return Vec3{1, 1, 1};
        Vec3 s = chain[scaled[from]]->localScale_;
        for (int i = from + 1; i < scaledCount; ++i) s = Scale(s, chain[scaled[i]]->localScale_);
        return s;
    };
    // chain[depth - 1] is the root; walk down from it.
    Vec3 world = chain[depth - 1]->localPosition_;
    int from = scaledCount;  // the first entry of `scaled` at or above chain[k + 1]
    for (int k = depth - 2; k >= 0; --k) {
        while (from > 0 && scaled[from - 1] >= k + 1) --from;
        world = world + Scale(chain[k]->localPosition_, worldScale(from));
    }
    while (from > 0 && scaled[from - 1] >= 0) --from;
    position = world;
    scale = worldScale(from);
}

Vec3 Node::position() const {
    if (!parent_) return localPosition_;
    Vec3 p, s;
    WorldPlacement(p, s);
    return p;
}

void Node::SetPosition(Vec3 world) {
    if (!parent_) {
        localPosition_ = world;
        return;
    }
    Vec3 ps = parent_->lossyScale();
    Vec3 d = world - parent_->position();
    auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    localPosition_ = {div(d.x, ps.x), div(d.y, ps.y), div(d.z, ps.z)};
}

Rect Node::WorldRect() const {
    Vec3 p, s;
    WorldPlacement(p, s);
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
    component->asBehaviour_ = dynamic_cast<Behaviour*>(component.get());
    component->asCollider_ = dynamic_cast<Collider2D*>(component.get());
    Component& c = *component;
    components_.push_back(std::move(component));
    engine_.OnComponentAttached(*this, c);
}

void Node::SetActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    activeSelf_ = on;
    if (engine_.trace().enabled() && !isContainer_) {
        engine_.trace().Write("active", {{"node", Path()}, {"on", on}});
    }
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
        SetActiveInHierarchy(true);
        engine_.OnNodeActivated(*this);
        // A wake step may add, move or destroy children: walk a snapshot and skip what left.
        std::vector<NodeHandle> snapshot;
        snapshot.reserve(children_.size());
        for (const auto& c : children_) snapshot.push_back(c->handle());
        for (NodeHandle h : snapshot) {
            if (!activeInHierarchy_) return;
            Node* child = engine_.Resolve(h);
            if (!child || child->parent_ != this) continue;
            if (child->activeSelf_ && !child->activeInHierarchy_) child->SetHierarchyActive(true);
        }
    } else {
        if (!activeInHierarchy_) return;
        SetActiveInHierarchy(false);
        engine_.OnNodeDeactivated(*this);
        for (std::size_t i = 0; i < children_.size(); ++i) {
            Node* child = children_[i].get();
            if (child->activeInHierarchy_) child->SetHierarchyActive(false);
        }
    }
}

}  // namespace engine
