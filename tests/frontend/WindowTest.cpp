#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "PngImage.h"
#include "TestNodes.h"
#include "WindowScript.h"
#include "XvfbDisplay.h"
#include "frontend/Frontend.h"
#include "game/GameManager.h"
#include "platform/engine/AudioSource.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/InputDispatcher.h"
#include "support/TreatmentPlay.h"
#include "support/World.h"

// The session bus library keeps a buffer of SDL's connection for the life of the process, which
// the leak checker of sanitizer builds would otherwise report at exit.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;
using frontend_test::PngImage;
using frontend_test::Rgba;

constexpr const char* kTitle = "Pocket Clinic window test";

// Follows the finger from where it took hold of the node.
class Draggable : public engine::Behaviour {
  public:
    unsigned PointerEvents() const override {
        return engine::kPointerDown | engine::kPointerBeginDrag | engine::kPointerDrag |
               engine::kPointerEndDrag | engine::kPointerUp;
    }
    void OnPointerDown(const engine::PointerEvent& e) override {
        grab_ = node()->position().xy() - engine().screen().ScreenToWorld(e.position);
    }
    void OnDrag(const engine::PointerEvent& e) override {
        const Vec2 p = engine().screen().ScreenToWorld(e.position) + grab_;
        node()->SetPosition({p.x, p.y, 0.0f});
    }

  private:
    Vec2 grab_;
};

// Counts the frames on which the device's back key was down.
class BackKeyCounter : public engine::Behaviour {
  public:
    void Update() override {
        if (engine().input().backKeyDown()) ++presses;
    }
    int presses = 0;
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto& display = frontend_test::XvfbDisplay::Shared();
        if (!display.ready()) {
            // The test command installs Xvfb and asks for these tests; elsewhere they may skip.
            if (std::getenv("PC_REQUIRE_WINDOW_TESTS"))
                FAIL() << "no display: " << display.reason();
            GTEST_SKIP() << "window test skipped: " << display.reason();
        }
        // Reading back the presented frame is exact with the software renderer drawing straight
        // into the window's own framebuffer (no OpenGL probing behind it); sound goes to
        // SDL's null device, so the mixing still runs where the machine has no sound card.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    testing_support::World world;
};

const Color kGrey{0.5f, 0.5f, 0.5f, 1};
const Color kRed{0.9f, 0.1f, 0.1f, 1};
// Off the middle in both directions, so a mirrored axis shows.
const Vec2 kPatchAt{500, 300};

// A small scene: a grey backdrop, a red patch that follows the finger, music playing.
void BuildProbe(Node& root) {
    root.AddChild("inputDispatcher")->AddComponent<engine::InputDispatcher>();
    Node* bg = frontend_test::Place(root, "background", {960, 540}, {1920, 1080});
    auto* back = bg->AddComponent<engine::Image>();
    back->SetColor(kGrey);
    back->SetRaycastTarget(false);
    Node* patch = frontend_test::Place(root, "patch", kPatchAt, {240, 240});
    frontend_test::AddImage(*patch,
                            frontend_test::OneShape("patch", engine::Shape::RoundedRect, kRed));
    patch->AddComponent<Draggable>();
    auto* music = root.AddChild("music")->AddComponent<engine::AudioSource>();
    music->SetClip(std::make_shared<engine::AudioClip>(engine::AudioClip{"theme", 4.0}));
    music->SetLoop(true);
    music->SetVolume(0.3f);
    music->Play();
}

frontend::WindowOptions SmallWindow() {
    frontend::WindowOptions options;
    options.width = 640;
    options.height = 360;
    options.title = kTitle;
    options.showFrameTime = true;
    return options;
}

TEST_F(WindowTest, MouseDragInTheWindowMovesTheNodeOnScreen) {
    ASSERT_TRUE(frontend::DisplayAvailable());
    world.engine().RegisterScene("WindowProbe", BuildProbe);
    world.LoadScene("WindowProbe");

    const Vec2 from = kPatchAt, to{1400, 780};
    frontend_test::WindowScript script(world.engine(), kTitle);
    script.Capture(6, "before");
    script.Drag(8, from, to, 12);
    script.Capture(26, "after");
    script.QuitAt(27);

    ASSERT_EQ(frontend::RunWindow(world.engine(), SmallWindow(), script.PerFrame()), 0);

    const Node& patch = world.Get("patch");
    EXPECT_NEAR(patch.position().x, to.x, 6.0f)
        << "the drag did not carry the node to where the mouse let go";
    EXPECT_NEAR(patch.position().y, to.y, 6.0f);

    const PngImage& before = script.Picture("before");
    const PngImage& after = script.Picture("after");
    ASSERT_TRUE(before.loaded() && after.loaded());
    EXPECT_EQ(after.width(), 640);
    EXPECT_EQ(after.height(), 360);
    const Rgba red = frontend_test::FromColor(kRed), grey = frontend_test::FromColor(kGrey);
    EXPECT_TRUE(frontend_test::Near(before.AtWorld(from), red, 6))
        << frontend_test::ToString(before.AtWorld(from));
    EXPECT_TRUE(frontend_test::Near(before.AtWorld(to), grey, 6))
        << frontend_test::ToString(before.AtWorld(to));
    EXPECT_TRUE(frontend_test::Near(after.AtWorld(from), grey, 6))
        << frontend_test::ToString(after.AtWorld(from));
    EXPECT_TRUE(frontend_test::Near(after.AtWorld(to), red, 6))
        << frontend_test::ToString(after.AtWorld(to));
}

TEST_F(WindowTest, BackKeysResizingAndClosingReachTheGame) {
    BackKeyCounter* back = nullptr;
    world.engine().RegisterScene("WindowProbe", [&back](Node& root) {
        BuildProbe(root);
        back = root.AddChild("backKey")->AddComponent<BackKeyCounter>();
    });
    world.LoadScene("WindowProbe");

    frontend_test::WindowScript script(world.engine(), kTitle);
    script.Key(4, SDLK_ESCAPE);
    script.Key(6, SDLK_BACKSPACE);
    script.Key(8, SDLK_SPACE);
    script.ResizeAt(10, 400, 400);
    script.Capture(20, "resized");
    script.CloseAt(21);
    script.QuitAt(40);  // only if closing the window did not end the loop
    ASSERT_EQ(frontend::RunWindow(world.engine(), SmallWindow(), script.PerFrame()), 0);

    EXPECT_EQ(back->presses, 2) << "Escape and Backspace are the back key, and nothing else is";
    EXPECT_LT(script.frame(), 30) << "closing the window did not end the loop";
    EXPECT_EQ(world.engine().screen().width(), 400)
        << "the engine's screen did not follow the window";

    // 1920×1080 into 400×400: 225 rows of the canvas, and the background, which covers it,
    // reaching up and down to the window's edges in the 87 or 88 rows above and below: no bars.
    const PngImage& resized = script.Picture("resized");
    ASSERT_TRUE(resized.loaded());
    ASSERT_EQ(resized.width(), 400);
    ASSERT_EQ(resized.height(), 400);
    for (int y : {1, 40, 360, 398}) {
        EXPECT_TRUE(frontend_test::Near(resized.At(300, y), frontend_test::FromColor(kGrey), 6))
            << y << ": " << frontend_test::ToString(resized.At(300, y));
    }
    EXPECT_TRUE(
        frontend_test::Near(resized.AtWorld({1600, 540}), frontend_test::FromColor(kGrey), 6));
    EXPECT_TRUE(frontend_test::Near(resized.AtWorld(kPatchAt), frontend_test::FromColor(kRed), 6));
}

// F11 and Alt+Enter switch between the window and full screen, and the game follows the size.
TEST_F(WindowTest, F11AndAltEnterToggleFullScreen) {
    world.engine().RegisterScene("WindowProbe", BuildProbe);
    world.LoadScene("WindowProbe");
    frontend_test::WindowScript script(world.engine(), kTitle);
    std::vector<bool> full;
    std::vector<int> widths;
    auto look = [&] {
        full.push_back((SDL_GetWindowFlags(script.Window()) & SDL_WINDOW_FULLSCREEN) != 0);
        widths.push_back(world.engine().screen().width());
    };
    script.At(3, look);
    script.Key(4, SDLK_F11);
    script.At(14, look);
    script.Key(15, SDLK_RETURN, KMOD_LALT);
    script.At(25, look);
    script.Key(26, SDLK_RETURN, KMOD_RALT);
    script.At(36, look);
    script.Key(37, SDLK_F11);
    script.At(47, look);
    script.QuitAt(48);
    ASSERT_EQ(frontend::RunWindow(world.engine(), SmallWindow(), script.PerFrame()), 0);
    EXPECT_EQ(full, (std::vector<bool>{false, true, false, true, false}));
    ASSERT_EQ(widths.size(), 5u);
    EXPECT_EQ(widths[0], 640);
    EXPECT_GT(widths[1], 640) << "the game did not follow the full screen's size";
    EXPECT_EQ(widths[2], 640) << "the window came back at another size";
}

// The game itself in the window: the first tool of stage 1 carried from the tray onto the arm and
// pumped three times with the mouse, as a player would.
TEST_F(WindowTest, TheBloodPressureMachineIsCarriedToTheArmAndPumpedWithTheMouse) {
    testing_support::TreatmentPlay play{world};
    play.Start(0);
    GameManager& gm = play.gm();
    const Node& machine = *gm.bpMachineIdleAnimation->node();
    const Vec2 tray = machine.position().xy();
    const Vec2 arm = play.Target("BP-Machine_Collider").position().xy();
    const Vec2 pump = play.Pump().position().xy();
    const Vec2 halfway = tray + (arm - tray) * 0.5f;
    const engine::Rect slot{tray, {80, 80}};

    frontend_test::WindowScript script(world.engine(), kTitle);
    script.Capture(10, "tray");
    script.Drag(12, tray, arm, 30, 12);
    script.Capture(27, "carried");  // halfway along the drag
    // Presses half a second apart, well outside the pump's lock after a counted press.
    for (int press = 0; press < 3; ++press) script.Tap(100 + 30 * press, pump);
    script.Capture(90, "attached");
    script.QuitAt(260);  // more than a second after the third press
    ASSERT_EQ(frontend::RunWindow(world.engine(), SmallWindow(), script.PerFrame()), 0);

    const PngImage& before = script.Picture("tray");
    const PngImage& carried = script.Picture("carried");
    const PngImage& attached = script.Picture("attached");
    ASSERT_TRUE(before.loaded() && carried.loaded() && attached.loaded());
    EXPECT_GT(carried.CountDifferent(before, slot, 24), 100)
        << "the machine did not leave its place in the tray on screen";
    EXPECT_GT(carried.CountDifferent(before, {halfway, {80, 80}}, 24), 100)
        << "the machine is not drawn halfway along the drag";

    const std::string needle =
        gm.characterToolUse[0]->Find("bpMachine/gauge/NeddleAnimation")->Path();
    EXPECT_EQ(world.ClipsOn(needle),
              (std::vector<std::string>{"NeddleAnim1", "NeddleAnim2", "NeddleAnim3"}))
        << "three mouse presses on the pump, half a second apart, are three counted presses";
    EXPECT_TRUE(gm.bpMachineUsed);
    EXPECT_FALSE(gm.characterToolUse[0]->GetChild(0)->activeSelf())
        << "the machine has left the arm";
    EXPECT_GT(attached.CountDifferent(before, {arm, {120, 120}}, 24), 100)
        << "the machine is not drawn on the arm after the drop";
}

}  // namespace
