#include "platform/engine/ContactPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/engine/ByteScan.h"

namespace engine {

namespace {
std::uint64_t PairKey(std::uint64_t a, std::uint64_t b) {
    if (a > b) std::swap(a, b);
    return (a << 32) | (b & 0xffffffffu);
}
}  // namespace

// Room for the colliders of a large scene from the start, so that building one does not move the
// lists about among the scene's nodes.
ContactPass::ContactPass() {
    constexpr std::size_t kRoom = 256;
    colliders_.reserve(kRoom);
    nodes_.reserve(kRoom);
    shapes_.reserve(kRoom);
    boxes_.reserve(kRoom);
    bounds_.reserve(kRoom);
    live_.reserve(kRoom);
    moved_.reserve(kRoom);
    changed_.reserve(kRoom);
    inOrder_.reserve(kRoom);
    order_.reserve(kRoom);
}

void ContactPass::Add(Collider2D& c, const Node& node) {
    c.slot_ = static_cast<std::uint32_t>(colliders_.size());
    colliders_.push_back(&c);
    nodes_.push_back(&node);
    shapes_.push_back(c.placing());
    boxes_.emplace_back();
    bounds_.emplace_back();
    live_.push_back(c.enabled() && node.activeInHierarchy_ ? 1 : 0);
    moved_.push_back(1);
    changed_.push_back(1);
    inOrder_.push_back(0);
    ++liveVersion_;
}

void ContactPass::Remove(Collider2D& c) {
    if (c.slot_ < colliders_.size() && colliders_[c.slot_] == &c) {
        colliders_[c.slot_] = nullptr;
        nodes_[c.slot_] = nullptr;
        shapes_[c.slot_].gone = true;
        live_[c.slot_] = 0;
        dirty_ = true;
        ++liveVersion_;
    }
    c.slot_ = Collider2D::kNoSlot;
    const std::uint64_t id = c.id() & 0xffffffffu;
    std::erase_if(contacts_, [id](std::uint64_t key) {
        return (key >> 32) == id || (key & 0xffffffffu) == id;
    });
}

void ContactPass::NoteChanged(Collider2D& c) {
    live_[c.slot_] = c.enabled() && c.node()->activeInHierarchy_ ? 1 : 0;
    shapes_[c.slot_] = c.placing();
    moved_[c.slot_] = 1;
    ++liveVersion_;
}

void ContactPass::NoteNodeActive(Collider2D& c, bool on) {
    live_[c.slot_] = on && c.enabled() ? 1 : 0;
    moved_[c.slot_] = 1;
    ++liveVersion_;
}

void ContactPass::Compact() {
    if (!dirty_) return;
    dirty_ = false;
    // The sweep's order follows the colliders to their new slots.
    std::vector<std::uint32_t>& slotAfter = slotScratch_;
    slotAfter.assign(colliders_.size(), Collider2D::kNoSlot);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        if (!colliders_[i]) continue;
        slotAfter[i] = static_cast<std::uint32_t>(kept);
        colliders_[kept] = colliders_[i];
        nodes_[kept] = nodes_[i];
        shapes_[kept] = shapes_[i];
        boxes_[kept] = boxes_[i];
        bounds_[kept] = bounds_[i];
        live_[kept] = live_[i];
        moved_[kept] = moved_[i];
        changed_[kept] = changed_[i];
        inOrder_[kept] = inOrder_[i];
        colliders_[kept]->slot_ = static_cast<std::uint32_t>(kept);
        ++kept;
    }
    colliders_.resize(kept);
    nodes_.resize(kept);
    shapes_.resize(kept);
    boxes_.resize(kept);
    bounds_.resize(kept);
    live_.resize(kept);
    moved_.resize(kept);
    changed_.resize(kept);
    inOrder_.resize(kept);
    std::erase_if(order_, [&](SortKey& key) {
        key.slot = slotAfter[key.slot];
        return key.slot == Collider2D::kNoSlot;
    });
    ++liveVersion_;
}

// Makes the collider's world box again from its node's world placement. A node whose parent's
// placement is current is placed here, in registers, as Node::RefreshWorld would.
void ContactPass::Place(std::size_t slot) {
    const Node* n = nodes_[slot];
    Vec3 p;
    Vec3 s;
    if (!n->worldStale_) {
        p = n->worldPosition_;
        s = n->worldScale_;
    } else if (n->parent_ && !n->parent_->worldStale_) {
        const Vec3 ps = n->parent_->worldScale_;
        p = n->parent_->worldPosition_ + Scale(n->localPosition_, ps);
        s = Scale(n->localScale_, ps);
        n->worldPosition_ = p;
        n->worldScale_ = s;
        n->worldStale_ = false;
    } else {
        n->RefreshWorld();
        p = n->worldPosition_;
        s = n->worldScale_;
    }
    Collider2D::WorldShape& box = boxes_[slot];
    shapes_[slot].PlaceAt(p, s, box);
    // Along y the bounds are widened by the same margin as along x, which only ever lets more
    // pairs through to the exact test than touch.
    const auto margin = [](float v) { return 1e-4f * (1.0f + std::fabs(v)); };
    const float right = box.center.x + box.half.x;
    const float bottom = box.center.y - box.half.y;
    const float top = box.center.y + box.half.y;
    bounds_[slot] = {box.center.x - box.half.x, right + margin(right), bottom - margin(bottom),
                     top + margin(top)};
}

// Of the block of kSweepBlock colliders from `m` in sweep order, those whose left edge lies within
// `reach` and whose extent along y meets [bottom, top], one bit each.
unsigned ContactPass::SweepBlockMask(const SweepArrays& sw, std::size_t m, float reach,
                                     float bottom, float top) {
    static_assert(kSweepBlock == 8);
#if defined(__SSE2__)
    const __m128 r = _mm_set1_ps(reach);
    const __m128 b = _mm_set1_ps(bottom);
    const __m128 t = _mm_set1_ps(top);
    unsigned mask = 0;
    for (std::size_t half = 0; half < 2; ++half) {
        const std::size_t at = m + 4 * half;
        const __m128 inReach = _mm_cmple_ps(_mm_loadu_ps(&sw.left[at]), r);
        const __m128 above = _mm_cmpge_ps(_mm_loadu_ps(&sw.top[at]), b);
        const __m128 below = _mm_cmple_ps(_mm_loadu_ps(&sw.bottom[at]), t);
        const __m128 meet = _mm_and_ps(inReach, _mm_and_ps(above, below));
        mask |= static_cast<unsigned>(_mm_movemask_ps(meet)) << (4 * half);
    }
    return mask;
#else
    unsigned mask = 0;
    for (std::size_t j = 0; j < kSweepBlock; ++j) {
        const unsigned meet = static_cast<unsigned>(sw.left[m + j] <= reach) &
                              static_cast<unsigned>(sw.top[m + j] >= bottom) &
                              static_cast<unsigned>(sw.bottom[m + j] <= top);
        mask |= meet << j;
    }
    return mask;
#endif
}

// Whether the pair was in contact at the last tick. A few pairs are compared one by one, without
// a branch on each; many are searched.
bool ContactPass::InContact(std::uint64_t key) const {
    if (contacts_.size() > 32) return std::binary_search(contacts_.begin(), contacts_.end(), key);
    bool found = false;
    for (const std::uint64_t c : contacts_) found |= c == key;
    return found;
}

void ContactPass::Detect(std::vector<Entered>& out) {
    // The boxes of the live colliders that moved are made again.
    const std::size_t registered = colliders_.size();
    for (std::size_t i = NextSet(live_, 0, registered); i < registered;
         i = NextSet(live_, i + 1, registered)) {
        const std::uint8_t moved = moved_[i];
        changed_[i] = moved;
        if (moved) {
            Place(i);
            moved_[i] = 0;
        }
    }
    // Sweep along x: once a collider starts right of another's end, no later one can touch it.
    // The order is sorted by left edge by insertion, starting from the last tick's order while the
    // same colliders take part: they move little between ticks, so it is nearly sorted already.
    // Any start gives the same sorted order up to equal edges, and which of two equal edges comes
    // first changes no contact, as the entered pairs are ordered again below.
    // When colliders leave, the others keep their places; those that join come at the end.
    if (orderVersion_ != liveVersion_) {
        orderVersion_ = liveVersion_;
        std::erase_if(order_, [&](const SortKey& key) {
            if (live_[key.slot]) return false;
            inOrder_[key.slot] = 0;
            return true;
        });
        for (std::size_t i = NextSet(live_, 0, registered); i < registered;
             i = NextSet(live_, i + 1, registered)) {
            if (inOrder_[i]) continue;
            inOrder_[i] = 1;
            order_.push_back({0.0f, static_cast<std::uint32_t>(i)});
        }
    }
    const std::size_t count = order_.size();
    for (SortKey& key : order_) key.left = bounds_[key.slot].left;
    // Colliders that jumped about (a new scene of as many) are sorted afresh instead.
    std::size_t budget = 8 * count + 64;
    for (std::size_t i = 1; i < count && budget > 0; ++i) {
        const SortKey moving = order_[i];
        std::size_t j = i;
        for (; j > 0 && moving.left < order_[j - 1].left && budget > 0; --j, --budget)
            order_[j] = order_[j - 1];
        order_[j] = moving;
    }
    if (budget == 0) {
        std::sort(order_.begin(), order_.end(),
                  [](const SortKey& a, const SortKey& b) { return a.left < b.left; });
    }
    // The colliders' bounds in sweep order, read one after the other by the sweep. Each array is
    // padded with one block of bounds that meet nothing, so a block read past the end finds
    // nothing there.
    SweepArrays& sw = sweep_;
    const std::size_t padded = count + kSweepBlock;
    sw.left.resize(padded);
    sw.bottom.resize(padded);
    sw.top.resize(padded);
    sw.reach.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const Bounds& b = bounds_[order_[k].slot];
        sw.left[k] = b.left;
        sw.reach[k] = b.reach;
        sw.bottom[k] = b.bottom;
        sw.top[k] = b.top;
    }
    constexpr float kNowhere = std::numeric_limits<float>::infinity();
    for (std::size_t k = count; k < padded; ++k) {
        sw.left[k] = kNowhere;
        sw.bottom[k] = kNowhere;
        sw.top[k] = -kNowhere;
    }
    // Pairs touching now keep their contact; the others (apart, switched off, gone) end theirs.
    // A pair of which neither box changed touches as it did at the last tick. The sweep notes the
    // blocks with a pair whose bounds meet, without a branch on each; they are few, and looked at
    // afterwards.
    touching_.clear();
    entries_.clear();
    blocks_.resize(2 * count + 2);
    std::size_t found = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const float reach = sw.reach[k];
        const float bottom = sw.bottom[k];
        const float top = sw.top[k];
        // The following colliders a block at a time: a mask of those within reach along x whose
        // bounds meet along y; the next block is looked at only while the whole block lay within
        // reach.
        for (std::size_t m = k + 1; m < count; m += kSweepBlock) {
            const unsigned mask = SweepBlockMask(sw, m, reach, bottom, top);
            if (found + 1 >= blocks_.size()) blocks_.resize(2 * blocks_.size());
            blocks_[found] = {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(m), mask};
            found += mask != 0 ? 1 : 0;
            if (!(sw.left[m + kSweepBlock - 1] <= reach)) break;
        }
    }
    for (std::size_t b = 0; b < found; ++b) {
        const MetBlock block = blocks_[b];
        const std::uint32_t ps = order_[block.k].slot;
        for (unsigned mask = block.mask; mask != 0; mask &= mask - 1) {
            const std::size_t at = block.m + static_cast<std::size_t>(std::countr_zero(mask));
            const std::uint32_t qs = order_[at].slot;
            if (nodes_[ps] == nodes_[qs]) continue;
            const std::uint64_t key = PairKey(shapes_[ps].id, shapes_[qs].id);
            if (!changed_[ps] && !changed_[qs]) {
                if (InContact(key)) touching_.push_back(key);
                continue;
            }
            if (!Collider2D::Overlap(boxes_[ps], boxes_[qs])) continue;
            touching_.push_back(key);
            if (InContact(key)) continue;
            entries_.push_back({std::min(ps, qs), std::max(ps, qs)});
        }
    }
    std::sort(touching_.begin(), touching_.end());
    contacts_.swap(touching_);
    // Entries are delivered in registration order of the pairs, whatever the positions.
    std::sort(entries_.begin(), entries_.end(), [](const Candidate& x, const Candidate& y) {
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    for (const Candidate& e : entries_) out.push_back({colliders_[e.first], colliders_[e.second]});
}

}  // namespace engine
