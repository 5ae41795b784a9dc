#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"

namespace autoplay {

// The first shown node of each name the player's rules look for, as a search over the active
// nodes finds it (the scene first, then the persistent nodes, each in pre-order). One walk answers
// every name at once, and only after the tree changed (the engine's tree version moved): in a frame
// where nothing was added, freed, moved, renamed or switched on or off, no node is looked at.
// Between walks it keeps handles, never pointers, so a node freed meanwhile is never touched.
class ShownIndex {
  public:
    using Key = std::uint32_t;

    explicit ShownIndex(engine::Engine& engine) : engine_(engine) {}
    ShownIndex(const ShownIndex&) = delete;
    ShownIndex& operator=(const ShownIndex&) = delete;

    // The key of `name`, which the index answers from now on; the same name gives the same key.
    Key Watch(std::string_view name);
    // The first shown node named as `key` says; nullptr while there is none.
    engine::Node* Find(Key key);
    // The same for a name, watched from now on.
    engine::Node* Find(std::string_view name) { return Find(Watch(name)); }
    // Walks the tree so far, for a test or a profile: how many times the index looked again.
    std::uint64_t walks() const { return walks_; }

  private:
    void Refresh();

    struct Entry {
        std::string name;
        engine::NodeHandle found;
    };
    // Names up to this long are sorted by length for the walk; longer ones share the last list.
    static constexpr std::size_t kLengths = 48;

    engine::Engine& engine_;
    std::vector<Entry> entries_;
    std::array<std::vector<Key>, kLengths> byLength_;
    bool fresh_ = false;
    std::uint64_t version_ = 0;
    std::uint64_t walks_ = 0;
};

// One name the screen may show, bound to the index: calling it gives the first shown node of
// that name now, or nullptr.
class Named {
  public:
    Named(ShownIndex& index, std::string_view name) : index_(&index), key_(index.Watch(name)) {}
    engine::Node* operator()() const { return index_->Find(key_); }

  private:
    ShownIndex* index_;
    ShownIndex::Key key_;
};

}  // namespace autoplay
