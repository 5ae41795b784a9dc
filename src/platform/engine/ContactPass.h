#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Collider2D.h"
#include "platform/engine/Node.h"

namespace engine {

// The trigger colliders and which pairs of them touch. Each collider's world box is kept in a
// table and made again only after its node (or an ancestor) moved, or the collider changed; the
// pass then sweeps the live boxes along x and reports the pairs that began to touch.
class ContactPass {
  public:
    // A pair that began to touch in this tick, in registration order of its colliders.
    struct Entered {
        Collider2D* first;
        Collider2D* second;
    };

    ContactPass();
    void Add(Collider2D& c, const Node& node);
    void Remove(Collider2D& c);
    // The collider was switched on or off, or reshaped.
    void NoteChanged(Collider2D& c);
    // Its node was switched on or off in the hierarchy.
    void NoteNodeActive(Collider2D& c, bool on);
    // Its node's world placement is to be made again.
    void NoteMoved(const Collider2D& c) { moved_[c.slot_] = 1; }
    // Drops the entries of freed colliders.
    void Compact();
    bool needsCompacting() const { return dirty_; }
    // One physics tick: the pairs that began to touch since the last tick, appended to `out` in
    // registration order of the pairs. Pairs that stopped touching end their contact.
    void Detect(std::vector<Entered>& out);

  private:
    static constexpr std::size_t kSweepBlock = 8;
    // Along the sweep, in its order: each collider's left edge, how far right it reaches and its
    // extent along y (all but the left edge widened by the sweep's margin).
    struct SweepArrays {
        std::vector<float> left;
        std::vector<float> reach;
        std::vector<float> bottom;
        std::vector<float> top;
    };
    struct SortKey {
        float left;
        std::uint32_t slot;
    };
    // A collider's bounds for the sweep: its left edge, and how far right it reaches and its
    // extent along y, widened by the sweep's margin.
    struct Bounds {
        float left = 0.0f;
        float reach = 0.0f;
        float bottom = 0.0f;
        float top = 0.0f;
    };
    static unsigned SweepBlockMask(const SweepArrays& sw, std::size_t m, float reach, float bottom,
                                   float top);
    bool InContact(std::uint64_t key) const;
    void Place(std::size_t slot);

    // By registration slot (nullptr / gone once freed, compacted away).
    std::vector<Collider2D*> colliders_;
    std::vector<const Node*> nodes_;
    std::vector<Collider2D::Placing> shapes_;
    std::vector<Collider2D::WorldShape> boxes_;  // the world box made at the last placing
    std::vector<Bounds> bounds_;                 // and its bounds
    std::vector<std::uint8_t> live_;             // enabled and on a node active in the hierarchy
    std::vector<std::uint8_t> moved_;            // the box is to be made again
    std::vector<std::uint8_t> changed_;          // the box was made again at the last tick
    std::vector<std::uint8_t> inOrder_;          // listed in order_
    std::vector<std::uint32_t> slotScratch_;
    bool dirty_ = false;

    std::vector<std::uint64_t> contacts_;  // pairs of collider ids in contact, sorted
    std::vector<std::uint64_t> touching_;
    // The live colliders in sweep order: the last tick's order, less those that left, and then
    // those that joined.
    std::vector<SortKey> order_;
    std::uint64_t liveVersion_ = 0;  // moves on whenever which colliders take part may change
    std::uint64_t orderVersion_ = ~std::uint64_t{0};
    SweepArrays sweep_;
    struct Candidate {
        std::uint32_t first;  // the pair's slots, in order
        std::uint32_t second;
    };
    std::vector<Candidate> entries_;
    // A block of the sweep with a pair whose bounds meet: the collider, the block's start and the
    // mask of those in it that meet the collider.
    struct MetBlock {
        std::uint32_t k;
        std::uint32_t m;
        unsigned mask;
    };
    std::vector<MetBlock> blocks_;
};

}  // namespace engine
