#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

enum class ColliderShape { Box, Circle };

// A 2D trigger collider. Each entry of one collider into another gives one trigger contact to the
// behaviours of both nodes; moving about inside counts once, leaving and coming back counts again.
// The collider carries the tag of its node.
class Collider2D : public Component {
  public:
    static Collider2D* Box(Node* node, Vec2 size, Vec2 offset = {});
    static Collider2D* Circle(Node* node, float radius, Vec2 offset = {});
    ~Collider2D() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    ColliderShape shape() const { return shape_; }
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s) { size_ = s; }
    float radius() const { return radius_; }
    Vec2 offset() const { return offset_; }
    const std::string& tag() const;
    std::uint64_t id() const { return id_; }

    // Whether this collider is taking part: enabled and on an active node.
    bool Live() const;
    bool Overlaps(const Collider2D& other) const;

    // The collider placed in the world: a box's centre and half size, or a circle's centre and
    // radius. The physics step places each collider once per tick and tests the pairs on these.
    struct WorldShape {
        ColliderShape shape = ColliderShape::Box;
        Vec2 center;
        Vec2 half;  // a circle's bounding half size
        float radius = 0.0f;
    };
    WorldShape InWorld() const;
    // The same, written into `out`.
    void PlaceInWorld(WorldShape& out) const;
    static bool Overlap(const WorldShape& a, const WorldShape& b);

    Collider2D(ColliderShape shape, Vec2 size, float radius, Vec2 offset);

  private:
    friend class Engine;
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    ColliderShape shape_;
    Vec2 size_;
    float radius_;
    Vec2 offset_;
    bool enabled_ = true;
    std::uint64_t id_;
    std::uint32_t slot_ = kNoSlot;  // where the engine lists this collider
};

}  // namespace engine
