#include <gtest/gtest.h>

#include <cmath>

#include "TreatmentWorld.h"
#include "game/SceneCamera.h"
#include "game/tools/stage5/JoyStick.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"

namespace game_tests {
namespace {

using engine::Vec2;

// The stick's world unit: a tenth of the screen height, as with an orthographic camera of size 5.
constexpr float kWorldUnit = engine::Screen::kReferenceHeight / 10.0f;

// The stick of stage 5 as a finger works it: held down anywhere and moved, it steers the glass the
// other way, faster the further the finger has moved, up to one world unit of the scene camera (a
// tenth of the screen height) and no faster beyond.
class MicroscopeStick : public ::testing::Test {
  protected:
    void SetUp() override {
        t.Start(0, 0);
        t.PlayUntilStage(5);
        ASSERT_TRUE(t.On("scene5"));
        t.world().RunFor(1.1);  // the stick comes on 1 s after the stage opens
        glass = t.gm().Cam()->node()->GetComponent<JoyStick>()->magnifierGlass;
    }

    // Presses on an empty spot, moves the finger `units` world units to the right (left when
    // negative) and holds it there for `seconds`; returns the glass's speed along x, in canvas
    // units a second.
    float GlassSpeedWhileHeld(float units, double seconds) {
        const Vec2 press = t.engine().screen().WorldToScreen({400, 200});
        t.world().PointerDown(press);
        t.world().PointerMove(press +
                              Vec2{units * kWorldUnit * t.engine().screen().scaleFactor(), 0});
        const double from = t.world().now();
        const float x = glass->position().x;
        t.world().RunFor(seconds);
        const float travel = glass->position().x - x;
        const double held = t.world().now() - from;
        t.world().PointerUp(press);
        return travel / static_cast<float>(held);
    }

    TreatmentWorld t;
    engine::Node* glass = nullptr;
};

TEST_F(MicroscopeStick, HalfAUnitGivesHalfTheGlassSpeedOfAFullUnit) {
    const double seconds = 0.5;
    // Far past the stick's travel, the finger gives the glass's full speed.
    const float fullSpeed = -GlassSpeedWhileHeld(3.0f, seconds);
    ASSERT_GT(fullSpeed, 0.0f);
    struct Case {
        float finger;    // world units to the right
        float fraction;  // of the full speed, to the right
    };
    // Left and right in turn, so the glass stays clear of the bacteria.
    const Case cases[] = {{-1.0f, 1.0f}, {0.5f, -0.5f},   {-0.25f, 0.25f},
                          {2.0f, -1.0f}, {-0.75f, 0.75f}, {1.0f, -1.0f}};
    // The physics ticks in a hold of `seconds` may be one more or one fewer than its share.
    const float slack = fullSpeed * 0.02f / static_cast<float>(seconds) + 1.0f;
    float speedAtOneUnit = 0.0f;
    float speedAtHalfAUnit = 0.0f;
    for (const Case& c : cases) {
        const float speed = GlassSpeedWhileHeld(c.finger, seconds);
        EXPECT_NEAR(speed, c.fraction * fullSpeed, slack)
            << "finger moved " << c.finger << " world units";
        if (c.finger == -1.0f) speedAtOneUnit = std::abs(speed);
        if (c.finger == 0.5f) speedAtHalfAUnit = std::abs(speed);
    }
    EXPECT_NEAR(speedAtHalfAUnit / speedAtOneUnit, 0.5f, 0.05f);
    EXPECT_FALSE(t.On("scene5/scene5ToolIdle/lazerIdleAnimation"))
        << "the glass met no bacterium on the way";
}

// Without a drag: a tap on a spot where no control is sends the glass there, and so does a
// finger rested on it; the glass stops on the spot.
TEST_F(MicroscopeStick, ATapOrARestOnASpotSendsTheGlassThere) {
    const Vec2 home = glass->position().xy();
    const Vec2 spots[] = {home + Vec2{-120, 0}, home};
    // The first by a tap, the second by a finger resting on it.
    const Vec2 tapped = t.engine().screen().WorldToScreen(spots[0]);
    ASSERT_EQ(t.engine().PointerTargetAt(tapped), nullptr);
    t.world().TapScreen(tapped);
    t.world().RunFor(1.5);
    EXPECT_NEAR(glass->position().x, spots[0].x, 0.01f);
    EXPECT_NEAR(glass->position().y, spots[0].y, 0.01f);

    const Vec2 rested = t.engine().screen().WorldToScreen(spots[1]);
    t.world().PointerDown(rested);
    t.world().RunFor(0.1);
    EXPECT_NEAR(glass->position().x, spots[0].x, 0.01f) << "not before the rest";
    t.world().RunFor(1.5);
    t.world().PointerUp(rested);
    EXPECT_NEAR(glass->position().x, spots[1].x, 0.01f);
    EXPECT_NEAR(glass->position().y, spots[1].y, 0.01f);
}

}  // namespace
}  // namespace game_tests
