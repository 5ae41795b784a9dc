#pragma once

namespace engine {

class Node;
class Engine;
class Behaviour;
class Collider2D;
class Image;
class ClipPlayer;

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
    friend class Engine;
    friend class PointerDispatch;
    Node* node_ = nullptr;
    // This very component as a behaviour or a collider, if it is one: noted once when it is
    // attached, so that the frame loop does not ask the type system again every frame.
    Behaviour* asBehaviour_ = nullptr;
    Collider2D* asCollider_ = nullptr;
    // The same for the kinds the scene state's digest reads.
    const Image* asImage_ = nullptr;
    const ClipPlayer* asClipPlayer_ = nullptr;
};

}  // namespace engine
