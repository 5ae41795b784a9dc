// The events SDL hands the window, turned into the game's pointer: a finger on a touch screen
// is the same pointer as the mouse, and a touch never counts twice.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestNodes.h"
#include "frontend/InputMapper.h"
#include "platform/engine/Behaviour.h"
#include "platform/engine/InputDispatcher.h"
#include "support/World.h"

namespace {

using engine::Vec2;

// Writes down every pointer event that reaches it.
class PointerLog : public engine::Behaviour {
  public:
    // Drag moves are asked for but have no handler here, so they leave no entry. The expected
    // lists therefore do not depend on how many frames a drag takes.
    unsigned PointerEvents() const override {
        return engine::kPointerDown | engine::kPointerBeginDrag | engine::kPointerDrag |
               engine::kPointerEndDrag | engine::kPointerUp | engine::kPointerClick;
    }
    void OnPointerDown(const engine::PointerEvent&) override { events.push_back("down"); }
    void OnBeginDrag(const engine::PointerEvent&) override { events.push_back("begin-drag"); }
    void OnEndDrag(const engine::PointerEvent&) override { events.push_back("end-drag"); }
    void OnPointerUp(const engine::PointerEvent&) override { events.push_back("up"); }
    void OnPointerClick(const engine::PointerEvent&) override { events.push_back("click"); }
    std::vector<std::string> events;
};

// A window of 640 × 360 points drawn at 1280 × 720 pixels, with one full-screen target.
class InputMapperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The screen size and the pixel size given to the mapper must agree. Two pixels go to a
        // point, so a mouse event at x = 160 lands at pixel 320.
        world.engine().screen().SetSize(1280, 720);
        mapper.SetGeometry(640, 360, 1280, 720);
        world.engine().RegisterScene("Pad", [this](engine::Node& root) {
            root.AddChild("inputDispatcher")->AddComponent<engine::InputDispatcher>();
            engine::Node* pad = frontend_test::Place(root, "pad", {960, 540}, {1920, 1080});
            frontend_test::AddImage(
                *pad, frontend_test::OneShape("pad", engine::Shape::Rect, {1, 1, 1, 1}));
            log = pad->AddComponent<PointerLog>();
        });
        world.LoadScene("Pad");
        world.Frame();
    }
    // Hands the events to the mapper, then lets the game see them.
    void Send(const std::vector<SDL_Event>& events) {
        // All events of one call fall into the same frame. To have a press and its release seen in
        // different frames, a test calls this twice.
        for (const SDL_Event& e : events) mapper.Handle(e);
        world.Frame();
    }
    // SDL gives a finger's place as a fraction of the window, 0 to 1, not in points. The touch
    // device is always the same here, so fingers differ only by `id`.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // A mouse event at a window point; `which` is SDL_TOUCH_MOUSEID for one SDL made up from a
    // touch.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the fields to fill depend on the type: a motion has its own
        // layout and says which buttons are held, while a press or release names the one button
        // that changed.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }

    testing_support::World world;
    // Built from the world's input, so it has to be declared after `world`.
    frontend::InputMapper mapper{world.engine().input()};
    PointerLog* log = nullptr;
};

// The finger at 0.25 and 0.5 of the window and the made-up mouse event at point 160, 180 mean the
// same pixel, 320 across and 360 down. The position therefore cannot show a double count; the log
// can, as it would then hold more than one "down", "up" or "click".
TEST_F(InputMapperTest, ATapWithAFingerIsOneClickEvenWithTheMouseEventsSdlMakesUpFromIt) {
    Send({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f),
          Mouse(SDL_MOUSEBUTTONDOWN, 160, 180, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(world.engine().input().GetMouseButton(0));
    const Vec2 at = world.engine().input().mousePosition();
    EXPECT_NEAR(at.x, 320.0f, 1.0f) << "a quarter of the 1280 pixels across";
    EXPECT_NEAR(at.y, 360.0f, 1.0f) << "half way down";
    Send({Finger(SDL_FINGERUP, 7, 0.25f, 0.5f),
          Mouse(SDL_MOUSEBUTTONUP, 160, 180, SDL_TOUCH_MOUSEID)});
    EXPECT_FALSE(world.engine().input().GetMouseButton(0));
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(InputMapperTest, AFingerDragsAsTheMouseDoesAndASecondFingerMeanwhileDoesNothing) {
    struct Case {
        const char* name;
        // The outer list holds frames, the inner one the events handed over within that frame.
        std::vector<std::vector<SDL_Event>> frames;
    };
    // Both routes run through the same window points: 300 / 640 of 1280 pixels is 600, as is point
    // 300 doubled. The second finger comes down, moves and lifts while the first is held. If it
    // counted, its lift would end the drag a frame early, or its place, 0.8 of the way across,
    // would pull the pointer to pixel 1024.
    const Case cases[] = {
        {"mouse",
         {{Mouse(SDL_MOUSEBUTTONDOWN, 100, 100)},
          {Mouse(SDL_MOUSEMOTION, 200, 150)},
          {Mouse(SDL_MOUSEMOTION, 300, 200)},
          {Mouse(SDL_MOUSEBUTTONUP, 300, 200)}}},
        {"finger, with a second finger and the made-up mouse events",
         {{Finger(SDL_FINGERDOWN, 1, 100 / 640.0f, 100 / 360.0f),
           Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID)},
          {Finger(SDL_FINGERMOTION, 1, 200 / 640.0f, 150 / 360.0f),
           Mouse(SDL_MOUSEMOTION, 200, 150, SDL_TOUCH_MOUSEID),
           Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f)},
          {Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f), Finger(SDL_FINGERUP, 2, 0.8f, 0.8f),
           Finger(SDL_FINGERMOTION, 1, 300 / 640.0f, 200 / 360.0f)},
          {Finger(SDL_FINGERUP, 1, 300 / 640.0f, 200 / 360.0f),
           Mouse(SDL_MOUSEBUTTONUP, 300, 200, SDL_TOUCH_MOUSEID)}}},
    };
    std::vector<std::vector<std::string>> logs;
    std::vector<Vec2> ends;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run on the same pad in the same scene, so the second must not inherit the
        // first one's entries.
        log->events.clear();
        for (const auto& frame : c.frames) Send(frame);
        // Also makes sure that the next case starts with the button up.
        EXPECT_FALSE(world.engine().input().GetMouseButton(0));
        logs.push_back(log->events);
        ends.push_back(world.engine().input().mousePosition());
    }
    // The release ends a drag, so no "click" follows "up" as it does after a tap.
    EXPECT_EQ(logs[0], (std::vector<std::string>{"down", "begin-drag", "up", "end-drag"}));
    EXPECT_EQ(logs[1], logs[0]) << "the finger is the same pointer as the mouse";
    // A pixel of tolerance, because the finger's place goes through a fraction in floating point.
    EXPECT_NEAR(ends[1].x, ends[0].x, 1.0f);
    EXPECT_NEAR(ends[1].y, ends[0].y, 1.0f);
}

TEST(FullScreenKeys, F11AndAltEnterAskForFullScreenAndNothingElseDoes) {
    struct Case {
        SDL_Keycode key;
        Uint16 modifiers;
        bool toggles;
    };
    // The left and right Alt keys are separate modifier bits in SDL, so each has its own row.
    // Return without Alt shows that the key alone is not enough.
    const Case cases[] = {{SDLK_F11, KMOD_NONE, true},    {SDLK_RETURN, KMOD_LALT, true},
                          {SDLK_RETURN, KMOD_RALT, true}, {SDLK_RETURN, KMOD_NONE, false},
                          {SDLK_F10, KMOD_NONE, false},   {SDLK_ESCAPE, KMOD_NONE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = c.key;
        e.key.keysym.mod = c.modifiers;
        EXPECT_EQ(frontend::InputMapper::TogglesFullScreen(e), c.toggles);
        // SDL marks the key-down events of a held key with a nonzero repeat. The rest of the event
        // is unchanged, so for the rows that toggle, the repeat alone turns the answer to false;
        // otherwise holding F11 would flip the window back and forth.
        e.key.repeat = 1;
        EXPECT_FALSE(frontend::InputMapper::TogglesFullScreen(e)) << "a held key toggles once";
    }
}

}  // namespace
