#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Node.h"

namespace engine {

// One step of a child-index contract of a scene asset: the child at `index`, which the asset names
// `name`. The index is the address; the name only checks it. Game code writes each link once, as a
// named constant, and follows it with Child().
struct ChildLink {
    int index;
    std::string_view name;
};

// Links followed one after the other: {tray, {3, "sthethoscopeIdleAnimation"}}.
class ChildPath {
  public:
    static constexpr std::size_t kMaxDepth = 4;

    // A single link is a path of one step, so a link goes wherever a path does.
    constexpr ChildPath(ChildLink a) : links_{a}, depth_(1) {}
    constexpr ChildPath(ChildLink a, ChildLink b) : links_{a, b}, depth_(2) {}
    constexpr ChildPath(ChildLink a, ChildLink b, ChildLink c) : links_{a, b, c}, depth_(3) {}
    // `head` followed by `last`.
    constexpr ChildPath(const ChildPath& head, ChildLink last)
        : links_(head.links_), depth_(head.depth_ + 1) {
        links_.at(head.depth_) = last;
    }

    constexpr std::span<const ChildLink> links() const { return {links_.data(), depth_}; }
    constexpr ChildLink last() const { return links_[depth_ - 1]; }

  private:
    std::array<ChildLink, kMaxDepth> links_{};
    std::size_t depth_;
};

// The child that `link` names; a missing node, a missing index or another name stops loudly with
// the path, the index, the expected name and the name found.
inline Node* Child(const Node* node, ChildLink link) { return Child(node, link.index, link.name); }

// The node at the end of `path`, each link checked as it is followed.
inline Node* Child(const Node* node, const ChildPath& path) {
    Node* at = nullptr;
    for (const ChildLink& link : path.links()) {
        at = Child(node, link);
        node = at;
    }
    return at;
}

// The child-index contracts that the behaviours of a scene rely on, as data that can be walked: one
// entry per node that paths start from (usually a field of the scene's controller), with every path
// that game code follows from it. The scene's controller walks them when the scene starts, so a
// reordered or renamed node in a builder stops the scene at once instead of rewiring it.
template <typename Owner>
struct NodeContract {
    std::string_view root;  // how the owner names the node, for the message when it is missing
    const Node* (*find)(const Owner& owner);
    std::vector<ChildPath> paths;
};

// Follows every path of every contract from its root; the first broken link stops loudly.
template <typename Owner>
void CheckContracts(std::span<const NodeContract<Owner>> contracts, const Owner& owner) {
    for (const NodeContract<Owner>& contract : contracts) {
        const Node* root = contract.find(owner);
        if (!root) Fatal("scene asset broken: " + std::string(contract.root) + " is not set");
        for (const ChildPath& path : contract.paths) Child(root, path);
    }
}

}  // namespace engine
