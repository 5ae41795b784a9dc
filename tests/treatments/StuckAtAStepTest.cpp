// The autoplay player gives up on a step it has done over and over while nothing else came up,
// and only then: a close button that answers no tap holds it, one that answers the last tap it
// allows does not.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/InputDispatcher.h"
#include "scenes/SceneKit.h"
#include "support/World.h"

namespace {

// The times in a row the player does one step, with nothing else coming up, before it gives up.
constexpr int kRepeatsAllowed = 40;
constexpr const char* kCloseStep = "full-screen ad: close";

struct StubbornButton {
    const char* name;
    int closesAtTap;  // 0: no tap closes it
    bool stuck;
};
void PrintTo(const StubbornButton& c, std::ostream* os) { *os << c.name; }

const StubbornButton kStubbornButtons[] = {
    {"NeverCloses", 0, true},
    {"ClosesAtTheLastTapAllowed", kRepeatsAllowed, false},
};

class StuckAtAStep : public ::testing::TestWithParam<StubbornButton> {};

TEST_P(StuckAtAStep, TheSameStepDoneOverAndOverWithNothingElseHappeningStopsThePlayer) {
    const StubbornButton& c = GetParam();
    testing_support::World world;
    int taps = 0;
    engine::Node* close = nullptr;
    world.engine().RegisterScene("StubbornAd", [&](engine::Node& root) {
        root.AddChild("eventSystem")->AddComponent<engine::InputDispatcher>();
        engine::Node* canvas = scenes::SceneKit::Add(root, "canvas", {960, 540}, {1920, 1080});
        canvas->AddComponent<engine::Canvas>();
        close = scenes::SceneKit::AddButton(*canvas, "closeButton", {1800, 1000}, {100, 100},
                                            "button-ok", [&] {
                                                ++taps;
                                                if (taps == c.closesAtTap) close->SetActive(false);
                                            });
    });
    world.LoadScene("StubbornAd");
    autoplay::AutoplaySettings settings;
    settings.rounds = 1;
    settings.pauseBetweenActions = 0.1;
    autoplay::AutoplayPlayer player(world.engine(), settings);
    const double end = world.now() + 30.0;
    while (world.now() < end && player.state() == autoplay::AutoplayPlayer::State::Playing) {
        player.Tick();
        world.Frame();
    }

    EXPECT_EQ(taps, kRepeatsAllowed) << player.message();
    EXPECT_EQ(player.steps(), std::vector<std::string>(kRepeatsAllowed, kCloseStep));
    if (c.stuck) {
        EXPECT_EQ(player.state(), autoplay::AutoplayPlayer::State::Stuck);
        EXPECT_EQ(player.message(), std::string("stuck at step '") + kCloseStep +
                                        "': it was done 40 times in a row and nothing else "
                                        "came up");
    } else {
        EXPECT_EQ(player.state(), autoplay::AutoplayPlayer::State::Playing) << player.message();
        EXPECT_FALSE(close->activeSelf());
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, StuckAtAStep, ::testing::ValuesIn(kStubbornButtons),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
