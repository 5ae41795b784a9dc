// What the autoplay player does with what lies over any screen: it answers a consent form with
// the answer it was given, and closes a full-screen ad once the ad's close button shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/AutoplayPlayer.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/InputDispatcher.h"
#include "scenes/SceneKit.h"
#include "support/World.h"

namespace {

using scenes::SceneKit;

struct Overlays {
    std::vector<std::string> taps;
    engine::Node* closeButton = nullptr;
};

// A screen under a consent form, and a full-screen ad whose close button is still hidden.
void Build(engine::Node& root, Overlays& seen) {
    root.AddChild("eventSystem")->AddComponent<engine::InputDispatcher>();
    engine::Node* canvas = SceneKit::Add(root, "canvas", {960, 540}, {1920, 1080});
    canvas->AddComponent<engine::Canvas>();
    engine::Node* form = SceneKit::Add(*canvas, "ConsentForm", {960, 540}, {1200, 700});
    for (const char* name : {"consentButton", "declineButton"}) {
        const float x = std::string(name) == "consentButton" ? 700.0f : 1220.0f;
        SceneKit::AddButton(*form, name, {x, 400}, {400, 150}, "button-ok", [&seen, name, form] {
            seen.taps.push_back(name);
            form->SetActive(false);  // either answer completes the form
        });
    }
    seen.closeButton =
        SceneKit::AddButton(*canvas, "closeButton", {1800, 1000}, {100, 100}, "button-ok", [&seen] {
            seen.taps.push_back("closeButton");
            seen.closeButton->SetActive(false);
        });
    seen.closeButton->SetActive(false);
}

class OverlayRules : public ::testing::TestWithParam<bool> {};

TEST_P(OverlayRules, TheFormGetsTheGivenAnswerAndTheAdIsClosedOnlyOnceItsButtonShows) {
    testing_support::World world;
    Overlays seen;
    world.engine().RegisterScene("Overlays", [&seen](engine::Node& root) { Build(root, seen); });
    world.LoadScene("Overlays");
    autoplay::AutoplaySettings settings;
    settings.rounds = 1;
    settings.pauseBetweenActions = 0.1;
    settings.consent = GetParam();
    autoplay::AutoplayPlayer player(world.engine(), settings);
    auto play = [&](double seconds) {
        const double end = world.now() + seconds;
        while (world.now() < end) {
            player.Tick();
            world.Frame();
        }
    };
    play(2.0);
    const std::string answer = GetParam() ? "consentButton" : "declineButton";
    EXPECT_EQ(seen.taps, std::vector<std::string>{answer}) << "answered once, as told";

    seen.closeButton->SetActive(true);
    play(1.0);
    EXPECT_FALSE(seen.closeButton->activeSelf());
    EXPECT_EQ(seen.taps, (std::vector<std::string>{answer, "closeButton"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, OverlayRules, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Consent" : "Decline"; });

}  // namespace
