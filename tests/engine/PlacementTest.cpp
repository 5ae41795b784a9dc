// A node's world placement is kept per node and made again after it or an ancestor moved; it must
// give, bit for bit, what the definition gives: the parent's world position plus the local position
// scaled by the parent's world scale, each world scale the local scale times the parent's world
// scale. It follows every move, scale and change of parent of the node and of its ancestors.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/engine/Engine.h"

namespace {

using engine::Vec3;

// The definition, written out with nothing left out.
Vec3 DefinedScale(const engine::Node& n) {
    if (!n.parent()) return n.localScale();
    return engine::Scale(n.localScale(), DefinedScale(*n.parent()));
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

TEST(Placement, FollowsEveryChangeOfTheNodeAndItsAncestors) {
    engine::Engine engine;
    engine::Node* top = engine.sceneRoot().AddChild("top");
    engine::Node* middle = top->AddChild("middle");
    engine::Node* leaf = middle->AddChild("leaf");
    engine::Node* other = engine.sceneRoot().AddChild("other");
    leaf->SetLocalPosition({3, 4, 0});
    const auto expectDefined = [&](const char* after) {
        for (const engine::Node* n : {top, middle, leaf, other}) {
            EXPECT_TRUE(SameBits(n->position(), DefinedPosition(*n))) << after << ": " << n->Path();
            EXPECT_TRUE(SameBits(n->lossyScale(), DefinedScale(*n))) << after << ": " << n->Path();
        }
    };
    expectDefined("the start");
    // Each change comes after the placements were read, so that a kept one would be stale.
    top->SetLocalPosition({100, 50, 0});
    expectDefined("the top moved");
    middle->SetLocalScale({2, 0.5f, 1});
    expectDefined("the middle scaled");
    top->SetAnchoredPosition({-20, 7});
    expectDefined("the top anchored");
    other->SetLocalPosition({500, 500, 0});
    other->SetLocalScale({3, 3, 1});
    const Vec3 before = middle->position();
    middle->SetParent(other);
    expectDefined("the middle moved under another parent");
    EXPECT_NEAR(middle->position().x, before.x, 1e-3f) << "a change of parent keeps the place";
    EXPECT_NEAR(middle->position().y, before.y, 1e-3f);
    other->SetLocalPosition({0, 0, 0});
    expectDefined("the new parent moved");
    leaf->SetPosition({10, 20, 0});
    expectDefined("the leaf placed in the world");
    EXPECT_NEAR(leaf->position().x, 10, 1e-3f);
    EXPECT_NEAR(leaf->position().y, 20, 1e-3f);
}

}  // namespace
