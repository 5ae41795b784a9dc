/*
 * Plays one-second clips on nodes of small test scenes, steps the world's time and checks what
 * they did: events calling a behaviour's exposed operation, tracks changing nodes, and whether the
 * player still plays. The scene callbacks fill the raw pointers to the behaviour and the player,
 * so the scene has to be loaded before a test uses them. Time adds up over the RunFor calls of a
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "platform/engine/ClipPlayer.h"
#include "support/World.h"

namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

// Exposes the operation that the clip's event calls.
class Chime : public engine::Behaviour {
  public:
    int rings = 0;
    Chime() {
        // The clips' events carry this same string; renaming it on one side alone would leave the
        // count at zero.
        Expose("Ring", [this] { ++rings; });
    }
};

engine::ClipRef BlinkClip() {
    auto clip = std::make_shared<engine::Clip>();
    clip->name = "blink";
    clip->duration = 1.0f;
    clip->events = {{0.5f, "Ring"}};
    return clip;
}

// Moves and grows the lamp over a second and switches its light on half-way.
engine::ClipRef GrowClip() {
    auto clip = std::make_shared<engine::Clip>();
    clip->name = "grow";
    clip->duration = 1.0f;
    clip->tracks = {
        {"", engine::ClipProperty::Position, {{0.0f, {0, 0, 0}}, {1.0f, {120, 60, 0}}}},
        {"", engine::ClipProperty::Scale, {{0.0f, {1, 1, 1}}, {1.0f, {2, 3, 1}}}},
        {"light", engine::ClipProperty::Active, {{0.0f, {0, 0, 0}}, {0.5f, {1, 0, 0}}}},
    };
    return clip;
}

class ClipPlayerTest : public testing::Test {
  protected:
    void SetUp() override {
        world.engine().RegisterScene("t", [&](engine::Node& root) {
            engine::Node* lamp = root.AddChild("ward")->AddChild("lamp");
            lamp->AddChild("light");
            chime = lamp->AddComponent<Chime>();
            player = lamp->AddComponent<engine::ClipPlayer>();
            player->AddClip(BlinkClip(), true);
            player->AddClip(GrowClip());
        });
        world.LoadScene("t");
    }

    testing_support::World world;
    Chime* chime = nullptr;
    engine::ClipPlayer* player = nullptr;
};

TEST_F(ClipPlayerTest, EventCallsItsOperationAtItsTime) {
    player->Play("blink");
    // 0.4 s stops short of the event at 0.5 s, the next 0.2 s carries the clip past it, and the
    // last second runs beyond the clip's end without a second ring.
    world.RunFor(0.4);
    EXPECT_EQ(chime->rings, 0);

    world.RunFor(0.2);
    EXPECT_EQ(chime->rings, 1);

    world.RunFor(1.0);
    EXPECT_EQ(chime->rings, 1);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_THAT(world.ClipsOn("ward/lamp"), ElementsAre("blink"));
}

TEST_F(ClipPlayerTest, UnknownClipNameLogsAWarningAndChangesNothing) {
    player->Play("blink");
    world.RunFor(0.2);
    player->Play("wobble");

    std::vector<std::string> warnings;
    for (const auto& e : world.Trace("log")) {
        // The log trace can hold other levels too, so only warnings are compared.
        if (e["level"] == "warning") warnings.push_back(e["text"]);
    }
    EXPECT_THAT(warnings, ElementsAre(AllOf(HasSubstr("ward/lamp"), HasSubstr("wobble"))));
    EXPECT_TRUE(player->IsPlaying("blink"));
    EXPECT_THAT(world.ClipsOn("ward/lamp"), ElementsAre("blink"));

    // 0.2 s before the unknown name plus 0.4 s makes 0.6 s, past the event at 0.5 s; a clip
    // started again would be at 0.4 s and silent.
    world.RunFor(0.4);
    EXPECT_EQ(chime->rings, 1) << "the clip playing before goes on as it was";
}

TEST_F(ClipPlayerTest, TracksMoveScaleAndSwitchNodes) {
    engine::Node& lamp = world.Get("ward/lamp");
    engine::Node& light = world.Get("ward/lamp/light");
    player->Play("grow");
    // A quarter of the way, x is 120 * 0.25 = 30, y is 60 * 0.25 = 15 and the y scale is 1 + 2 *
    // 0.25 = 1.5; the tolerances allow for the clip being about a frame off.
    world.RunFor(0.25);
    EXPECT_NEAR(lamp.localPosition().x, 30.0f, 2.0f);
    EXPECT_NEAR(lamp.localPosition().y, 15.0f, 1.0f);
    EXPECT_NEAR(lamp.localScale().y, 1.5f, 0.05f);
    EXPECT_FALSE(light.activeSelf());

    world.RunFor(0.5);
    EXPECT_TRUE(light.activeSelf());

    // 1.25 s in all is past the end, where the nodes rest on the last keys' values, so the
    // comparisons are exact.
    world.RunFor(0.5);
    EXPECT_EQ(lamp.localPosition(), (engine::Vec3{120, 60, 0}));
    EXPECT_EQ(lamp.localScale(), (engine::Vec3{2, 3, 1}));
    EXPECT_TRUE(light.activeSelf());
    EXPECT_FALSE(player->isPlaying());
}

// An event on a clip's first or last instant fires once each time the clip passes it: at the
// start, at the end of a clip that stops there, and once per lap of a looping clip, never twice
// where one lap ends and the next begins.
struct EdgeEvent {
    const char* name;
    bool loop;
    float at;        // the event's time in the one-second clip
    double seconds;  // how long the clip plays
    int rings;
};
void PrintTo(const EdgeEvent& c, std::ostream* os) { *os << c.name; }

// Laps end at 1, 2 and 3 s within 3.05 s, which gives 3 rings; they start at 0, 1 and 2 s within
// 2.5 s, also 3.
const EdgeEvent kEdgeEvents[] = {
    {"AtTheEndOfAClipThatStops", false, 1.0f, 1.5, 1},
    {"AtTheEndNotYetReached", false, 1.0f, 0.95, 0},
    {"AtTheStartOfAClipThatStops", false, 0.0f, 1.5, 1},
    {"AtTheEndOfEachLap", true, 1.0f, 3.05, 3},
    {"AtTheStartOfEachLap", true, 0.0f, 2.5, 3},
};

class ClipEdgeEvent : public testing::TestWithParam<EdgeEvent> {};

TEST_P(ClipEdgeEvent, FiresOnceEachTimeTheClipPassesIt) {
    const EdgeEvent& c = GetParam();
    testing_support::World world;
    Chime* chime = nullptr;
    engine::ClipPlayer* player = nullptr;
    world.engine().RegisterScene("edge", [&](engine::Node& root) {
        engine::Node* bell = root.AddChild("bell");
        chime = bell->AddComponent<Chime>();
        player = bell->AddComponent<engine::ClipPlayer>();
        auto clip = std::make_shared<engine::Clip>();
        clip->name = "toll";
        clip->duration = 1.0f;
        clip->loop = c.loop;
        clip->events = {{c.at, "Ring"}};
        player->AddClip(clip);
    });
    world.LoadScene("edge");
    player->Play("toll");
    world.RunFor(c.seconds);
    EXPECT_EQ(chime->rings, c.rings);
    // A clip that does not loop still plays only in the 0.95 s case.
    EXPECT_EQ(player->isPlaying(), c.loop || c.seconds < 1.0);
}

INSTANTIATE_TEST_SUITE_P(Edges, ClipEdgeEvent, testing::ValuesIn(kEdgeEvents),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
