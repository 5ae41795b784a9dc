#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "support/World.h"

namespace {

using engine::Vec2;
using testing::ElementsAreArray;

// Records every pointer event it receives, and the movement of each drag.
class PointerLog : public engine::Behaviour {
public:
    std::vector<std::string> events;
    std::vector<Vec2> dragDeltas;
    unsigned PointerEvents() const override { return engine::kPointerAll; }
    void OnPointerDown(const engine::PointerEvent&) override { events.push_back("down"); }
    void OnBeginDrag(const engine::PointerEvent&) override { events.push_back("begin drag"); }
    void OnDrag(const engine::PointerEvent& e) override {
        events.push_back("drag");
        dragDeltas.push_back(e.delta);
    }
    void OnEndDrag(const engine::PointerEvent&) override { events.push_back("end drag"); }
    void OnPointerUp(const engine::PointerEvent&) override { events.push_back("up"); }
    void OnPointerClick(const engine::PointerEvent&) override { events.push_back("click"); }
};

struct PressCase {
    const char* name;
    std::vector<Vec2> moves;  // screen pixels from the press; the release is at the last one
    std::vector<std::string> events;
    std::vector<Vec2> dragDeltas;
};

class DragThresholdTest : public testing::TestWithParam<PressCase> {};

TEST_P(DragThresholdTest, PressBecomesADragOnlyPastTheThreshold) {
    testing_support::World world;
    // Half-size screen: one screen pixel is two scene units, so the threshold and the drag
    // movement are seen to be in screen pixels.
    world.engine().screen().SetSize(960, 540);
    PointerLog* pad = nullptr;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        engine::Node* node = root.AddChild("pad");
        node->SetPosition({960, 540, 0});
        node->SetSize({400, 400});
        node->AddComponent<engine::Image>();
        pad = node->AddComponent<PointerLog>();
    });
    world.LoadScene("t");
    ASSERT_EQ(world.engine().dragThreshold(), 10.0f);

    const Vec2 press = world.ScreenPointOf(world.Get("pad"));
    world.PointerDown(press);
    for (Vec2 move : GetParam().moves) world.PointerMove(press + move);
    world.PointerUp(press + GetParam().moves.back());

    EXPECT_THAT(pad->events, ElementsAreArray(GetParam().events));
    EXPECT_THAT(pad->dragDeltas, ElementsAreArray(GetParam().dragDeltas));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, DragThresholdTest,
    testing::Values(PressCase{"ShortOfTheThreshold", {{4, 3}, {6, -7}, {-9, 0}}, {"down", "up", "click"}, {}},
                    PressCase{"PastTheThreshold",
                              {{6, 0}, {16, 0}, {26, 0}, {26, 12}},
                              {"down", "begin drag", "drag", "drag", "drag", "up", "end drag"},
                              {{10, 0}, {10, 0}, {0, 12}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputDispatcherTest, WhileSwitchedOffNoTapReachesAButton) {
    testing_support::World world;
    int taps = 0;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        engine::Node* node = root.AddChild("play");
        node->SetPosition({960, 540, 0});
        node->SetSize({300, 120});
        node->AddComponent<engine::Image>();
        node->AddComponent<engine::Button>()->AddListener([&] { ++taps; });
    });
    world.LoadScene("t");
    world.Tap(world.Get("play"));
    ASSERT_EQ(taps, 1);

    world.Get("input").SetActive(false);
    world.Tap(world.Get("play"));
    EXPECT_EQ(taps, 1);

    world.Get("input").SetActive(true);
    world.Tap(world.Get("play"));
    EXPECT_EQ(taps, 2);
}

}  // namespace
