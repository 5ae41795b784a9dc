#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/Node.h"

namespace engine {

// Where every node of the engine is listed by a generational handle: a freed node's slot is
// given out again with the next generation, so an old handle resolves to nothing.
class NodeRegistry {
  public:
    NodeRegistry() {
        slots_.reserve(1024);
        slots_.push_back({});  // index 0 is never used, so a zero handle resolves to nothing
    }
    NodeHandle Register(Node* node) {
        std::uint32_t index;
        if (!freeSlots_.empty()) {
            index = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        }
        slots_[index].node = node;
        return {index, slots_[index].generation};
    }
    // False when the node was not listed under its handle.
    bool Unregister(const Node* node, NodeHandle h) {
        if (h.index >= slots_.size() || slots_[h.index].node != node) return false;
        slots_[h.index].node = nullptr;
        ++slots_[h.index].generation;
        freeSlots_.push_back(h.index);
        return true;
    }
    Node* Resolve(NodeHandle h) const {
        if (!h || h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.node : nullptr;
    }
    // The node in a slot now, whatever its generation, or nullptr.
    Node* AtSlot(std::uint32_t index) const {
        return index < slots_.size() ? slots_[index].node : nullptr;
    }
    // One past the highest slot index given out.
    std::size_t size() const { return slots_.size(); }

  private:
    struct Slot {
        Node* node = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
};

}  // namespace engine
