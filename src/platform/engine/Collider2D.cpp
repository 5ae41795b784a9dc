/*
 * Places box and circle colliders in the world and tests two placed shapes for touching, shared
 * edges included. Placement uses only the node's world position and scale, so boxes stay aligned
 * to the axes. The engine keeps its own copy of a listed collider's fields, so the setters here
 * must notify it after each change.
 */
#include "platform/engine/Collider2D.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/Engine.h"

namespace engine {
namespace {
// Contact pairs are keyed by the low 32 bits of both ids, so each collider takes a fresh number.
std::atomic<std::uint64_t> nextColliderId{1};
}

Collider2D::Collider2D(ColliderShape shape, Vec2 size, float radius, Vec2 offset)
    : shape_(shape), size_(size), radius_(radius), offset_(offset), id_(nextColliderId++) {}

Collider2D::~Collider2D() = default;

Collider2D* Collider2D::Box(Node* node, Vec2 size, Vec2 offset) {
    return node->AddComponent<Collider2D>(ColliderShape::Box, size, 0.0f, offset);
}

Collider2D* Collider2D::Circle(Node* node, float radius, Vec2 offset) {
    return node->AddComponent<Collider2D>(ColliderShape::Circle, Vec2{}, radius, offset);
}

void Collider2D::SetEnabled(bool on) {
    enabled_ = on;
    // Without a slot there is no copy to refresh yet.
    if (slot_ != kNoSlot) engine().NoteColliderLive(*this);
}

void Collider2D::SetSize(Vec2 s) {
    size_ = s;
    if (slot_ != kNoSlot) engine().NoteColliderLive(*this);
}

const std::string& Collider2D::tag() const { return node()->tag(); }

bool Collider2D::Live() const { return enabled_ && node()->activeInHierarchy(); }

Collider2D::WorldShape Collider2D::InWorld() const {
    WorldShape shape;
    PlaceInWorld(shape);
    return shape;
}

void Collider2D::PlaceInWorld(WorldShape& out) const {
    Vec3 p, s;
    node()->WorldPlacement(p, s);
    placing().PlaceAt(p, s, out);
}

// Places both shapes afresh and does not ask whether either collider is live.
bool Collider2D::Overlaps(const Collider2D& other) const {
    return Overlap(InWorld(), other.InWorld());
}

bool Collider2D::Overlap(const WorldShape& a, const WorldShape& b) {
    if (a.shape == ColliderShape::Box && b.shape == ColliderShape::Box) {
        return std::fabs(a.center.x - b.center.x) <= a.half.x + b.half.x &&
               std::fabs(a.center.y - b.center.y) <= a.half.y + b.half.y;
    }
    if (a.shape == ColliderShape::Circle && b.shape == ColliderShape::Circle) {
        Vec2 d = a.center - b.center;
        float r = a.radius + b.radius;
        return d.x * d.x + d.y * d.y <= r * r;
    }
    const WorldShape& box = a.shape == ColliderShape::Box ? a : b;
    const WorldShape& circle = a.shape == ColliderShape::Box ? b : a;
    // Nearest point of the box to the circle's centre: a centre at x 5 against a box from 0 to 2
    // gives cx 2 and dx 3. A centre inside the box gives distance 0.
    float cx = std::clamp(circle.center.x, box.center.x - box.half.x, box.center.x + box.half.x);
    float cy = std::clamp(circle.center.y, box.center.y - box.half.y, box.center.y + box.half.y);
    float dx = circle.center.x - cx;
    float dy = circle.center.y - cy;
    return dx * dx + dy * dy <= circle.radius * circle.radius;
}

}  // namespace engine
