// Stage 5 played as a player: the stick steers the microscope glass, the glass finds a bacterium
// and offers its tool, the tool kills it and the next bacterium of the chain comes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/GameManager.h"
#include "game/SceneCamera.h"
#include "game/ToolDraging.h"
#include "game/tools/stage5/JoyStick.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

namespace {

using engine::Node;
using engine::Vec2;
using testing_support::kFrameSlack;
using testing_support::TreatmentPlay;
using testing_support::World;

constexpr const char* kStage5Text =
    "We have found some deadly bacteria in patient blood give patient injection.";

// Stages 1 to 4 of the microscope route played by the autoplay player, which also steers the
// glass onto each bacterium; the tools, the stick's travel and the taps are the tests' own.
class Stage5 : public ::testing::Test {
  protected:
    void SetUp() override { play.Start(0, 0); }

    GameManager& gm() { return play.gm(); }
    JoyStick& Stick() {
        auto* stick = world.engine().FindObjectOfType<JoyStick>();
        if (!stick) {
            ADD_FAILURE() << "the treatment scene has no microscope stick";
            std::abort();
        }
        return *stick;
    }
    Node& Glass() { return *Stick().magnifierGlass; }
    Node& Lazer() { return *gm().lazerIdleAnimation->node(); }
    Node& Beam() { return *Lazer().GetChild(0); }
    Node& GreenLiquid() { return *gm().greenLiquidIdleAnimation->node(); }
    Node& Dropper() { return *gm().blueDropperIdleAnimation->node(); }
    Node& DropperButton() { return *Dropper().GetChild(0); }
    Node& B(int index) { return *gm().bactarias.at(static_cast<std::size_t>(index)); }
    bool Draggable(Node& tool) { return tool.GetComponent<ToolDraging>()->enabled(); }
    Vec2 GlassAt() { return Glass().position().xy(); }
    // Some stage tool is on offer (shown under scene5ToolIdle).
    bool ToolOffered() {
        for (int i = 0; i < 3; ++i) {
            if (gm().scene5ToolIdle->GetChild(i)->activeInHierarchy()) return true;
        }
        return false;
    }
    int ClipsOn(const Node& node, const std::string& clip) {
        int n = 0;
        for (const std::string& c : world.ClipsOn(node.Path())) n += c == clip;
        return n;
    }
    std::string SpriteOf(const Node& node) {
        return node.GetComponent<engine::Image>()->sprite()->name;
    }
    int DefaultClipsOn(const Node& node) {
        return ClipsOn(node, node.GetComponent<engine::ClipPlayer>()->defaultClip()->name);
    }

    // Stage 5 open and its stick on.
    ::testing::AssertionResult Open() {
        if (auto reached = play.PlayUntilStage(5); !reached) return reached;
        if (!world.RunUntil([&] { return Stick().enabled(); }, 2.0)) {
            return ::testing::AssertionFailure() << "the stick did not come on";
        }
        return ::testing::AssertionSuccess();
    }
    // The stage as another scene set-up would open it: the first bacterium `index` and its tool
    // free (no tool freed without `toolLock`).
    ::testing::AssertionResult OpenWith(int index, bool GameManager::*toolLock) {
        if (auto opened = Open(); !opened) return opened;
        B(0).SetActive(false);
        B(index).SetActive(true);
        if (toolLock) gm().*toolLock = false;
        return ::testing::AssertionSuccess();
    }
    // The player steers the glass onto the bacterium on show, which offers its tool.
    ::testing::AssertionResult SteerOnto(int index) {
        if (auto reached = play.PlayUntil("treat the bacterium under the glass"); !reached)
            return reached;
        if (GlassAt() != B(index).position().xy()) {
            return ::testing::AssertionFailure()
                   << "the glass went to another bacterium than " << B(index).Path();
        }
        return ::testing::AssertionSuccess();
    }
    // The glass steered onto the bacterium and the laser carried onto it; returns the game time
    // of the contact, or -1 when there was none.
    double TreatWithLazer(int index) {
        EXPECT_TRUE(SteerOnto(index));
        world.DropOnto(Lazer(), B(index));
        return world.ClipAt("LazerBactaria" + std::to_string(index + 1) + "KillAnim");
    }
    // Puts a finger down where nothing takes touches and moves it by `displacement` (screen
    // pixels); the finger stays down.
    void HoldFinger(Vec2 displacement) {
        finger_ = kFingerStart;
        world.PointerDown(finger_);
        finger_ = finger_ + displacement;
        world.PointerMove(finger_);
    }
    void LiftFinger() { world.PointerUp(finger_); }
    // Holds the finger displaced by `world` units for `seconds`; returns how far the glass went, in
    // world units (the scene camera's, each `unit` canvas units).
    Vec2 GlassTravel(Vec2 worldDisplacement, double seconds) {
        const float unit = gm().Cam()->UnitSize();
        HoldFinger(worldDisplacement * unit * world.engine().screen().scaleFactor());
        world.Frame();
        const Vec2 from = GlassAt();
        world.RunFor(seconds);
        const Vec2 travel = (GlassAt() - from) / unit;
        LiftFinger();
        return travel;
    }

    static constexpr Vec2 kFingerStart{300, 150};
    World world;
    TreatmentPlay play{world};
    Vec2 finger_;
};

// The glass goes against the finger's displacement from where the touch went down, at `speed`
// for a displacement of 1 world unit or more and proportionally slower below.
TEST_F(Stage5, GlassMovesAgainstTheFingerAtItsSpeed) {
    ASSERT_TRUE(Open());
    const float speed = Stick().speed;
    ASSERT_GT(speed, 0.0f);
    struct Case {
        Vec2 finger;
        Vec2 velocity;  // in units of `speed`
    };
    const Case cases[] = {
        {{3, 0}, {-1, 0}},         // right: full speed to the left
        {{-0.5f, 0}, {0.5f, 0}},   // half a unit left: half speed to the right
        {{0, 3}, {0, -1}},         // up: full speed down
        {{3, 4}, {-0.6f, -0.8f}},  // clamped to length 1, not per axis
    };
    const double seconds = 0.4;
    const float tick =
        speed * 0.02f + 0.01f;  // the travel of one physics tick, the measuring slack
    for (const Case& c : cases) {
        const Vec2 travel = GlassTravel(c.finger, seconds);
        EXPECT_NEAR(travel.x, c.velocity.x * speed * seconds, tick)
            << "finger " << c.finger.x << "," << c.finger.y;
        EXPECT_NEAR(travel.y, c.velocity.y * speed * seconds, tick)
            << "finger " << c.finger.x << "," << c.finger.y;
    }
    EXPECT_FALSE(ToolOffered());
}

TEST_F(Stage5, StickComesOnOneSecondAfterTheStageOpens) {
    ASSERT_TRUE(play.PlayUntilStage(4));
    ASSERT_TRUE(play.PlayUntil("close the pop-up"));
    world.Tap(world.Get(gm().popUp->Path() + "/panel/okButton"));
    ASSERT_TRUE(gm().scene5->activeInHierarchy());
    const double opened = world.now();

    HoldFinger({3, 0});
    const Vec2 from = GlassAt();
    world.RunFor(0.9 - (world.now() - opened));
    EXPECT_EQ(GlassAt(), from) << "the stick steered before it was switched on";
    world.RunFor(0.3);
    EXPECT_LT(GlassAt().x, from.x);
    LiftFinger();
}

// The glass snaps onto "Bactaria1" and offers the laser; while the laser is offered the finger
// does not steer; the laser kills the bacterium on its timeline and "Bactaria3" follows.
TEST_F(Stage5, LazerTreatmentRunsOnItsTimeline) {
    ASSERT_TRUE(SteerOnto(0)) << "the glass snaps onto the bacterium";
    EXPECT_TRUE(Lazer().activeSelf());
    EXPECT_EQ(world.ClipCount("LazerShowAnim"), 1);
    EXPECT_EQ(GlassTravel({3, 0}, 0.3), (Vec2{0, 0}))
        << "the glass followed the finger while a tool was offered";

    world.DropOnto(Lazer(), B(0));
    const double c = world.ClipAt("LazerBactaria1KillAnim");
    ASSERT_GE(c, 0.0) << "the laser never reached the bacterium";
    EXPECT_FALSE(Draggable(Lazer()));
    EXPECT_FALSE(gm().lazerUsed);
    EXPECT_TRUE(gm().blueDropperUsed);

    world.RunFor(3.4 - (world.now() - c));
    EXPECT_EQ(GlassTravel({3, 0}, 0.3), (Vec2{0, 0}))
        << "the glass is free only when the laser has gone";
    world.RunFor(4.3 - (world.now() - c));
    EXPECT_LT(GlassTravel({3, 0}, 0.3).x, 0.0f)
        << "the glass follows the finger again once the laser has gone";
    world.RunFor(5.2 - (world.now() - c));

    EXPECT_NEAR(world.SwitchedAt(Beam(), true), c + 0.9, kFrameSlack);
    EXPECT_NEAR(world.SoundAt("Lazer"), c + 0.9, kFrameSlack);
    const Node& death = *gm().BactariaKillAnimation[0]->node();
    ASSERT_EQ(ClipsOn(death, "BactariaKillAnim"), 1);
    EXPECT_NEAR(world.FirstTime("clip", "node", death.Path()), c + 1.0, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(Beam(), false), c + 3.12, kFrameSlack);
    EXPECT_NEAR(world.ClipAt("LazerRemove1Anim"), c + 3.12, kFrameSlack);
    EXPECT_TRUE(Draggable(Lazer())) << "the laser is needed again after the first bacterium";
    EXPECT_NEAR(world.SwitchedAt(Lazer(), false), c + 4.12, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(B(0), false), c + 5.0, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(B(2), true), c + 5.0, kFrameSlack);
    EXPECT_FALSE(B(1).activeSelf());
}

// "Bactaria1", "Bactaria3", "Bactaria4": the last contact ends the stage; 2 s later the pop-up is
// asked for with the stage-5 text, while the laser is still leaving, and it opens 2.5 s after that.
TEST_F(Stage5, LazerChainEndsTheStage) {
    ASSERT_GE(TreatWithLazer(0), 0.0);
    world.RunFor(5.1);
    const double third = TreatWithLazer(2);
    ASSERT_GE(third, 0.0);
    EXPECT_EQ(world.ClipCount("LazerShowAnim"), 2) << "Bactaria3 offers the laser";
    EXPECT_TRUE(gm().lazerUsed);
    world.RunFor(5.1);
    EXPECT_FALSE(gm().lazerUsed) << "the swap to Bactaria4 frees the laser";
    EXPECT_FALSE(B(2).activeSelf());
    ASSERT_TRUE(B(3).activeSelf());

    const double last = TreatWithLazer(3);
    ASSERT_GE(last, 0.0);
    EXPECT_TRUE(gm().scene5AllTasksComplete);
    EXPECT_TRUE(gm().lazerUsed);
    EXPECT_FALSE(gm().greenLiquidUsed);
    world.RunFor(4.6);
    const double asked = world.FirstTime("text", "text", kStage5Text);
    EXPECT_NEAR(asked, last + 2.0, kFrameSlack);
    EXPECT_LT(asked, world.ClipAt("LazerRemove4Anim"))
        << "the pop-up is asked for while the laser clips still run";
    EXPECT_NEAR(world.SwitchedAt(*gm().popUp, true), last + 4.5, kFrameSlack);
    EXPECT_FALSE(Draggable(Lazer())) << "the laser stays held after the last bacterium";
    EXPECT_TRUE(B(3).activeSelf()) << "the last bacterium stays shown";

    ASSERT_TRUE(play.PlayUntilStage(6));
    EXPECT_FALSE(gm().scene5->activeInHierarchy());
    EXPECT_FALSE(gm().scene5AllTasksComplete);
    EXPECT_THAT(world.AssetWarnings(), ::testing::IsEmpty());
}

// A set-up that opens with "Bactaria2" and frees the dropper: one squeeze kills it, a second tap
// does nothing, and "Bactaria3" follows 2.5 s after the squeeze.
TEST_F(Stage5, BlueDropperSqueezesOnce) {
    ASSERT_TRUE(OpenWith(1, &GameManager::blueDropperUsed));
    ASSERT_TRUE(SteerOnto(1));
    ASSERT_TRUE(Dropper().activeSelf());
    EXPECT_EQ(world.ClipCount("BlueDropperShowAnim"), 1);
    world.Tap(DropperButton());
    EXPECT_EQ(world.ClipCount("DropLetFallAnim"), 0)
        << "the dropper squeezed before it reached its bacterium";

    world.DropOnto(Dropper(), B(1));
    ASSERT_GE(world.ClipAt("BlueDropperKillAnim"), 0.0)
        << "the dropper never reached the bacterium";
    EXPECT_FALSE(Draggable(Dropper()));
    EXPECT_FALSE(gm().lazerUsed);
    EXPECT_TRUE(gm().blueDropperUsed);

    world.Tap(DropperButton());
    const double t = world.ClipAt("DropLetFallAnim");
    ASSERT_GE(t, 0.0) << "the squeeze did nothing";
    EXPECT_EQ(SpriteOf(DropperButton()), "dropper-button-pressed");
    EXPECT_TRUE(Dropper().FindChild("dropLet")->activeSelf());
    EXPECT_EQ(DefaultClipsOn(B(1)), 1);
    world.RunFor(0.1);
    world.Tap(DropperButton());
    world.RunFor(3.0);

    EXPECT_EQ(world.ClipCount("DropLetFallAnim"), 1) << "a second tap squeezed again";
    EXPECT_EQ(DefaultClipsOn(B(1)), 1);
    EXPECT_EQ(world.SoundCount("LiquidDropOnBactaria"), 1);
    EXPECT_NEAR(world.SoundAt("LiquidDropOnBactaria"), t + 0.5, kFrameSlack);
    EXPECT_EQ(SpriteOf(DropperButton()), "dropper-button");
    EXPECT_NEAR(world.ClipAt("BlueSplashAnim"), t + 0.5, kFrameSlack);
    EXPECT_NEAR(world.ClipAt("BlueDropperGoneAnim"), t + 1.5, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(Dropper(), false), t + 2.5, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(B(1), false), t + 2.5, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(B(2), true), t + 2.5, kFrameSlack);
    EXPECT_TRUE(Draggable(Lazer()));
    EXPECT_FALSE(ToolOffered()) << "the glass is free again";
    EXPECT_THAT(world.AssetWarnings(), ::testing::IsEmpty());
}

// A set-up that opens with "Bactaria5" and frees the green liquid; "Bactaria6" follows and its
// laser ends the stage.
TEST_F(Stage5, GreenLiquidThenLazerEndsTheStage) {
    ASSERT_TRUE(OpenWith(4, &GameManager::greenLiquidUsed));
    ASSERT_TRUE(SteerOnto(4));
    ASSERT_TRUE(GreenLiquid().activeSelf());
    EXPECT_EQ(world.ClipCount("GreenLiquidShowAnim"), 1);

    world.DropOnto(GreenLiquid(), B(4));
    const double c = world.ClipAt("GreenLiquidKillAnim");
    ASSERT_GE(c, 0.0) << "the green liquid never reached the bacterium";
    EXPECT_TRUE(gm().greenLiquidUsed);
    EXPECT_FALSE(gm().lazerUsed);
    world.RunFor(5.1);

    Node& splash = *GreenLiquid().GetChild(0);
    EXPECT_NEAR(world.SwitchedAt(splash, true), c + 1.0, kFrameSlack);
    EXPECT_EQ(world.ClipsOn(splash.Path()).size(), 1u);
    EXPECT_NEAR(world.FirstTime("clip", "node", B(4).Path()), c + 1.0, kFrameSlack);
    EXPECT_NEAR(world.SoundAt("LiquidDropOnBactaria"), c + 1.0, kFrameSlack);
    EXPECT_NEAR(world.ClipAt("GreenLiquidGoneAnim"), c + 2.0, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(GreenLiquid(), false), c + 3.0, kFrameSlack);
    EXPECT_TRUE(Draggable(GreenLiquid()))
        << "only its lock flag keeps the green liquid from a second use";
    EXPECT_NEAR(world.SwitchedAt(B(4), false), c + 5.0, kFrameSlack);
    ASSERT_TRUE(B(5).activeSelf());

    const double last = TreatWithLazer(5);
    ASSERT_GE(last, 0.0);
    EXPECT_TRUE(gm().scene5AllTasksComplete);
    world.RunFor(4.6);
    EXPECT_NEAR(world.FirstTime("text", "text", kStage5Text), last + 2.0, kFrameSlack);
    EXPECT_NEAR(world.SwitchedAt(*gm().popUp, true), last + 4.5, kFrameSlack);
    EXPECT_THAT(world.AssetWarnings(), ::testing::IsEmpty());
}

// With the starting lock flags the dropper cannot be dragged: a scene that showed "Bactaria2"
// without freeing it would park the glass for good.
TEST_F(Stage5, LockedDropperNeverReachesItsBacterium) {
    ASSERT_TRUE(OpenWith(1, nullptr));
    ASSERT_TRUE(SteerOnto(1));
    const Vec2 home = Dropper().position().xy();
    world.DropOnto(Dropper(), B(1));
    world.RunFor(3.0);
    EXPECT_EQ(world.ClipCount("BlueDropperKillAnim"), 0);
    EXPECT_EQ(Dropper().position().xy(), home);
    EXPECT_TRUE(ToolOffered());
    EXPECT_EQ(GlassTravel({3, 0}, 0.3), (Vec2{0, 0}));
}

}  // namespace
