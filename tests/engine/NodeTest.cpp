/*
 * Checks that asking a node for a child index it does not have ends the process with a message
 * naming the node's path and the index.
 */
#include <gtest/gtest.h>

#include "support/World.h"

namespace {

class MissingChildDeathTest : public testing::TestWithParam<int> {};

TEST_P(MissingChildDeathTest, IsFatalAndNamesTheNodePathAndTheIndex) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing_support::World world;
    world.engine().RegisterScene("t", [](engine::Node& root) {
        engine::Node* bed = root.AddChild("ward")->AddChild("bed");
        bed->AddChild("pillow");
        bed->AddChild("blanket");
    });
    world.LoadScene("t");
    const engine::Node& bed = world.Get("ward/bed");
    const int index = GetParam();

    EXPECT_DEATH(bed.GetChild(index), "'ward/bed' has no child " + std::to_string(index));
}

// The bed has two children, so 2 is the first index past the end.
INSTANTIATE_TEST_SUITE_P(Engine, MissingChildDeathTest, testing::Values(2, -1, 40));

}  // namespace
