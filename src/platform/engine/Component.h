#pragma once

namespace engine {

class Node;
class Engine;

// Anything attached to a node. Owned by its node.
class Component {
  public:
    virtual ~Component() = default;
    Node* node() const { return node_; }
    Engine& engine() const;

    // True for components that the pointer hit test sees (images, by default).
    virtual bool IsRaycastTarget() const { return false; }

  protected:
    Component() = default;

  private:
    friend class Node;
    Node* node_ = nullptr;
};

}  // namespace engine
