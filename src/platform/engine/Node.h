#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class Engine;

// Generational handle: what the engine holds across frames on a node's behalf. A handle of a
// freed node resolves to nothing.
struct NodeHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(NodeHandle, NodeHandle) = default;
};

// A scene node. Owns its children and components; everything else points at it without owning.
// Children are addressed by index exactly as the scene asset placed them.
class alignas(64) Node {
  public:
    Node(Engine& engine, std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Engine& engine() const { return engine_; }
    NodeHandle handle() const { return handle_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    // Visible: this node and all its ancestors are active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool destroyed() const { return destroyed_; }
    bool persistent() const;

    Node* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    // A missing index is a fatal error naming this node's path and the index.
    Node* GetChild(int index) const {
        if (index < 0 || index >= childCount()) [[unlikely]]
            MissingChild(index);
        return children_[static_cast<std::size_t>(index)].get();
    }
    Node* FindChild(std::string_view name) const;
    // Looks a descendant up by names joined with '/'; nullptr if absent.
    Node* Find(std::string_view path) const;
    Node* AddChild(std::string name);
    // Moves this node under `newParent` at the end of its children, keeping its world position.
    void SetParent(Node* newParent);
    int SiblingIndex() const;

    // Names joined by '/' from the scene root.
    std::string Path() const;

    // Transform. World position = parent's world position + parent's world scale × local position;
    // world scale = local scale × parent's world scale. Both are kept per node and made again
    // only after the node or one of its ancestors moved, scaled or changed parent.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        if (!worldStale_) MarkWorldStale();
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        if (!worldStale_) MarkWorldStale();
    }
    Vec3 position() const {
        if (worldStale_) RefreshWorld();
        return worldPosition_;
    }
    void SetPosition(Vec3 world);
    Vec3 lossyScale() const {
        if (worldStale_) RefreshWorld();
        return worldScale_;
    }
    // position() and lossyScale() at once.
    void WorldPlacement(Vec3& position, Vec3& scale) const {
        if (worldStale_) RefreshWorld();
        position = worldPosition_;
        scale = worldScale_;
    }
    // UI rectangle: the anchored position is the position relative to the parent's centre, in
    // canvas units (the same as the local position's x and y); size is the unscaled rectangle.
    Vec2 anchoredPosition() const { return localPosition_.xy(); }
    void SetAnchoredPosition(Vec2 p) {
        localPosition_.x = p.x;
        localPosition_.y = p.y;
        if (!worldStale_) MarkWorldStale();
    }
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s) { size_ = s; }
    // The rectangle in world units, after scaling.
    Rect WorldRect() const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children_) {
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    bool IsRaycastTarget() const;

  private:
    friend class Engine;
    friend class ContactPass;
    friend class PointerDispatch;
    [[noreturn]] void MissingChild(int index) const;
    void Attach(std::unique_ptr<Component> component);
    void SetHierarchyActive(bool on);
    void SetActiveInHierarchy(bool on);
    std::unique_ptr<Node> DetachChild(Node* child);
    // Marks this node's kept world placement, and its descendants', as to be made again. A stale
    // node's descendants are all stale, so the walk stops at a node that already is.
    void MarkWorldStale();
    // Makes the kept world placement of this node (and of its stale ancestors) again.
    void RefreshWorld() const;

    // What the physics step reads of a collider's node and its parent comes first, together in
    // one cache line.
    Node* parent_ = nullptr;
    Vec3 localPosition_;
    Vec3 localScale_{1, 1, 1};
    mutable Vec3 worldPosition_;
    mutable Vec3 worldScale_{1, 1, 1};
    mutable bool worldStale_ = true;  // worldPosition_ and worldScale_ are to be made again
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool isContainer_ = false;         // the engine's scene and persistent roots; not part of paths
    std::uint16_t colliderCount_ = 0;  // colliders on this node that the engine lists
    Engine& engine_;
    NodeHandle handle_;
    Vec2 size_;
    std::string name_;
    std::string tag_;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

// A child-index contract of the scene asset: the child at `index` of `node`, which the asset must
// have named `name`. A missing node, a missing index or another name stops loudly with the path,
// the index, the expected name and the name found. The index stays the address; the name only
// checks it.
Node* Child(const Node* node, int index, std::string_view name);

}  // namespace engine
