#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputDispatcher.h"
#include "support/World.h"

namespace {

using engine::Vec2;
using testing::ElementsAreArray;

// Records every pointer event it receives into a log that may outlive it, and the movement of
// each drag.
class PointerLog : public engine::Behaviour {
  public:
    explicit PointerLog(std::vector<std::string>& events) : events_(events) {}
    std::vector<Vec2> dragDeltas;
    std::vector<Vec2> worldDeltas;
    unsigned PointerEvents() const override { return engine::kPointerAll; }
    void OnPointerDown(const engine::PointerEvent&) override { events_.push_back("down"); }
    void OnBeginDrag(const engine::PointerEvent&) override { events_.push_back("begin drag"); }
    void OnDrag(const engine::PointerEvent& e) override {
        events_.push_back("drag");
        dragDeltas.push_back(e.delta);
        worldDeltas.push_back(e.worldDelta);
    }
    void OnEndDrag(const engine::PointerEvent&) override { events_.push_back("end drag"); }
    void OnPointerUp(const engine::PointerEvent&) override { events_.push_back("up"); }
    void OnPointerClick(const engine::PointerEvent&) override { events_.push_back("click"); }

  private:
    std::vector<std::string>& events_;
};

// An element that takes pointer events: a hit-test image and the log.
PointerLog* AddPad(engine::Node& parent, const char* name, Vec2 centre, Vec2 size,
                   std::vector<std::string>& events) {
    engine::Node* node = parent.AddChild(name);
    node->SetPosition({centre.x, centre.y, 0});
    node->SetSize(size);
    node->AddComponent<engine::Image>();
    return node->AddComponent<PointerLog>(events);
}

struct PressCase {
    const char* name;
    Vec2 pressAt;             // screen pixels from the pad's centre; the pad reaches 100 each way
    std::vector<Vec2> moves;  // screen pixels from the press; the release is at the last one
    std::vector<std::string> events;
    std::vector<Vec2> dragDeltas;  // in screen pixels; in design units they are twice as long
};
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class DragThresholdTest : public testing::TestWithParam<PressCase> {};

TEST_P(DragThresholdTest, PressBecomesADragOnlyPastTheThreshold) {
    testing_support::World world;
    // Half-size screen: one screen pixel is two design units, so the threshold (10) is seen to be
    // in design units, 5 pixels here, and the drag movement in both.
    world.engine().screen().SetSize(960, 540);
    std::vector<std::string> events;
    PointerLog* pad = nullptr;
    world.engine().RegisterScene("t", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        pad = AddPad(root, "pad", {960, 540}, {400, 400}, events);
    });
    world.LoadScene("t");
    ASSERT_EQ(world.engine().dragThreshold(), 10.0f);

    const Vec2 press = world.ScreenPointOf(world.Get("pad")) + GetParam().pressAt;
    world.PointerDown(press);
    for (Vec2 move : GetParam().moves) world.PointerMove(press + move);
    world.PointerUp(press + GetParam().moves.back());

    EXPECT_THAT(events, ElementsAreArray(GetParam().events));
    EXPECT_THAT(pad->dragDeltas, ElementsAreArray(GetParam().dragDeltas));
    std::vector<Vec2> inDesignUnits;
    for (Vec2 d : GetParam().dragDeltas) inDesignUnits.push_back(d * 2.0f);
    EXPECT_THAT(pad->worldDeltas, ElementsAreArray(inDesignUnits));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, DragThresholdTest,
    testing::Values(
        PressCase{"ShortOfTheThreshold",
                  {},
                  {{2, 1.5f}, {3, -3.5f}, {-4.5f, 0}},
                  {"down", "up", "click"},
                  {}},
        PressCase{"PastTheThreshold",
                  {},
                  {{3, 0}, {8, 0}, {13, 0}, {13, 6}},
                  {"down", "begin drag", "drag", "drag", "drag", "up", "end drag"},
                  {{5, 0}, {5, 0}, {0, 6}}},
        // Pressed at the edge, the finger slides off without reaching the threshold.
        PressCase{"SlidOffBeforeTheRelease", {98, 0}, {{2, 0}, {4, 0}}, {"down", "up"}, {}},
        PressCase{"SlidOffAndBackOn", {98, 0}, {{4, 0}, {1, 0}}, {"down", "up", "click"}, {}}),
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

// A press made before a scene load lets go of its element with the load: neither the element,
// when it survives the load, nor the new scene's element under the finger hears of that press
// again.
class PressAcrossSceneLoadTest : public testing::TestWithParam<bool> {};

TEST_P(PressAcrossSceneLoadTest, LetsGoOfThePressedElement) {
    testing_support::World world;
    const bool pressedSurvives = GetParam();
    std::vector<std::string> pressed;  // outlives the pressed element
    std::vector<std::string> fresh;
    world.engine().RegisterScene("before", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        PointerLog* pad = AddPad(root, "pressed", {900, 540}, {200, 200}, pressed);
        if (pressedSurvives) world.engine().MarkPersistent(pad->node());
    });
    world.engine().RegisterScene("after", [&](engine::Node& root) {
        root.AddChild("input")->AddComponent<engine::InputDispatcher>();
        AddPad(root, "fresh", {960, 540}, {600, 200}, fresh);
    });
    world.LoadScene("before");
    const Vec2 press = world.ScreenPointOf(world.Get("pressed"));
    world.PointerDown(press);
    ASSERT_THAT(pressed, ElementsAreArray({"down"}));

    world.engine().LoadScene("after");
    world.Frame();
    world.PointerMove(press + Vec2{30, 0});
    world.PointerMove(press + Vec2{60, 0});
    world.PointerUp(press + Vec2{60, 0});

    EXPECT_THAT(pressed, ElementsAreArray({"down"}));
    EXPECT_THAT(fresh, testing::IsEmpty());

    // The new scene's element takes a new press (beside the surviving element, which lies on top).
    world.TapScreen(world.engine().screen().WorldToScreen({1200, 540}));
    EXPECT_THAT(fresh, ElementsAreArray({"down", "up", "click"}));
}

INSTANTIATE_TEST_SUITE_P(Engine, PressAcrossSceneLoadTest, testing::Bool(), [](const auto& info) {
    return info.param ? "PressedElementIsPersistent" : "PressedElementGoes";
});

}  // namespace
