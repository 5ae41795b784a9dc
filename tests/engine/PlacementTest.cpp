// A node's world placement comes from one walk up the tree that leaves out the scales of exactly
// 1; it must give, bit for bit, what the definition gives: the parent's world position plus the
// local position scaled by the parent's world scale, each world scale the product of the local
// scales from the node up.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/engine/Engine.h"

namespace {

using engine::Vec3;

// The definition, written out with nothing left out.
Vec3 DefinedScale(const engine::Node& n) {
    Vec3 s = n.localScale();
    for (const engine::Node* a = n.parent(); a; a = a->parent())
        s = engine::Scale(s, a->localScale());
    return s;
}
Vec3 DefinedPosition(const engine::Node& n) {
    if (!n.parent()) return n.localPosition();
    return DefinedPosition(*n.parent()) +
           engine::Scale(n.localPosition(), DefinedScale(*n.parent()));
}

bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

TEST(Placement, GivesTheBitsOfTheDefinitionWhateverScalesTheChainHolds) {
    // Chains of scales from the top down; 1 stands for a node of unit scale.
    const std::vector<std::vector<Vec3>> chains = {
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
        {{0.37f, 0.37f, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}},
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1.1f, 0.9f, 1}},
        {{0.1f, 0.3f, 1}, {1, 1, 1}, {3.3f, 1, 1}, {1, 1, 1}, {-1, 1, 1}, {0.7f, 0.7f, 1}},
        {{1.0001f, 1, 1}, {0.999f, 1, 1}, {1, 1.7f, 1}, {1, 1, 1}, {0, 1, 1}, {1e-3f, 1e3f, 1}},
        {{1, 1, 1},
         {0.85f, 0.85f, 1},
         {1, 1, 1},
         {0.85f, 0.85f, 1},
         {1, 1, 1},
         {1, 1, 1},
         {1, 1, 1},
         {2, 2, 1},
         {1, 1, 1}},
    };
    for (std::size_t c = 0; c < chains.size(); ++c) {
        engine::Engine engine;
        engine::Node* n = &engine.sceneRoot();
        std::vector<engine::Node*> nodes;
        for (std::size_t k = 0; k < chains[c].size(); ++k) {
            n = n->AddChild("level" + std::to_string(k));
            const float f = static_cast<float>(k + 1);
            n->SetLocalPosition({13.7f * f - 40.1f, 7.3f / f + 3.9f, 0.25f * f});
            n->SetLocalScale(chains[c][k]);
            nodes.push_back(n);
        }
        for (const engine::Node* node : nodes) {
            Vec3 position, scale;
            node->WorldPlacement(position, scale);
            EXPECT_TRUE(SameBits(position, DefinedPosition(*node)))
                << "chain " << c << ", node " << node->Path();
            EXPECT_TRUE(SameBits(scale, DefinedScale(*node)))
                << "chain " << c << ", node " << node->Path();
            EXPECT_TRUE(SameBits(node->position(), DefinedPosition(*node)));
        }
    }
}

}  // namespace
