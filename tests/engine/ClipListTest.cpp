// The clip phase passes over the players that are not playing, and the engine's list of players
// is compacted after one is freed: the players left must go on exactly as they would have, each
// advancing only while it plays, whatever was freed before or between them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/engine/ClipPlayer.h"
#include "support/World.h"

namespace {

// Slides its node to the right, 100 units a second, for a second.
engine::ClipRef SlideRight() {
    auto clip = std::make_shared<engine::Clip>();
    clip->name = "slide";
    clip->duration = 1.0f;
    clip->tracks = {{"", engine::ClipProperty::Position, {{0.0f, {0, 0, 0}}, {1.0f, {100, 0, 0}}}}};
    return clip;
}

TEST(ClipList, PlayersAfterFreedOnesPlayOnAndStillOnesStayStill) {
    testing_support::World world;
    std::vector<engine::ClipPlayer*> players;
    world.engine().RegisterScene("lamps", [&players](engine::Node& root) {
        for (int i = 0; i < 6; ++i) {
            auto* p = root.AddChild("lamp" + std::to_string(i))->AddComponent<engine::ClipPlayer>();
            p->AddClip(SlideRight(), true);
            players.push_back(p);
        }
    });
    world.LoadScene("lamps");
    auto x = [&](int i) { return players[static_cast<std::size_t>(i)]->node()->localPosition().x; };

    // Lamps 1, 3 and 5 play; 0, 2 and 4 do not. Then lamps 0 and 3 go, mid-clip.
    for (int i : {1, 3, 5}) players[static_cast<std::size_t>(i)]->Play();
    world.RunFor(0.25);
    const float quarter = x(1);
    EXPECT_GT(quarter, 0.0f);
    EXPECT_EQ(x(3), quarter);
    world.engine().Destroy(players[0]->node());
    world.engine().Destroy(players[3]->node());
    world.Frame();
    // Lamp 2 starts after the freeing: its place in the list moved, its byte must have moved too.
    players[2]->Play();
    world.RunFor(0.25);
    EXPECT_GT(x(1), quarter);
    EXPECT_EQ(x(5), x(1)) << "the players after a freed one advance as before";
    EXPECT_GT(x(2), 0.0f) << "a player started after the list was compacted plays";
    EXPECT_LT(x(2), x(1));
    EXPECT_EQ(x(4), 0.0f) << "a player never started stays still";

    // Played to the end, every clip stops where it ends, and a stopped player stays put.
    world.RunFor(1.5);
    EXPECT_EQ(x(1), 100.0f);
    EXPECT_EQ(x(2), 100.0f);
    EXPECT_FALSE(players[1]->isPlaying());
    players[4]->Play();
    world.Frame();
    players[4]->Stop();
    const float stopped = x(4);
    world.RunFor(0.5);
    EXPECT_EQ(x(4), stopped);
}

}  // namespace
