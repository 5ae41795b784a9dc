#pragma once

#include <algorithm>
#include <cmath>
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
    void SetSize(Vec2 s);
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
    // What placing the collider needs, kept by the engine beside its list of colliders.
    struct Placing {
        ColliderShape shape = ColliderShape::Box;
        bool enabled = true;
        bool gone = false;  // freed: compacted away with the engine's list
        Vec2 size;
        float radius = 0.0f;
        Vec2 offset;
        std::uint64_t id = 0;
        // The collider placed where its node's world position and scale put it.
        void PlaceAt(Vec3 p, Vec3 s, WorldShape& out) const {
            out.center = p.xy() + Vec2{offset.x * s.x, offset.y * s.y};
            if (shape == ColliderShape::Circle) {
                const float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
                out.shape = ColliderShape::Circle;
                out.half = {r, r};
                out.radius = r;
                return;
            }
            out.shape = ColliderShape::Box;
            out.half = {size.x * std::fabs(s.x) * 0.5f, size.y * std::fabs(s.y) * 0.5f};
            out.radius = 0.0f;
        }
    };
    Placing placing() const { return {shape_, enabled_, false, size_, radius_, offset_, id_}; }
    static bool Overlap(const WorldShape& a, const WorldShape& b);

    Collider2D(ColliderShape shape, Vec2 size, float radius, Vec2 offset);

  private:
    friend class Engine;
    friend class ContactPass;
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
