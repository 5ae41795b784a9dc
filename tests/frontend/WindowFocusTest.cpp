// The window's own events as SDL hands them over: leaving the window or minimising it takes the
// app to the background, coming back brings it to the foreground.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "frontend/InputMapper.h"
#include "support/World.h"

namespace {

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

TEST(WindowFocus, LeavingAndMinimisingGoToTheBackgroundAndComingBackToTheForeground) {
    testing_support::World world;
    frontend::InputMapper mapper(world.engine().input());
    std::vector<bool> told;
    world.engine().application().AddFocusListener([&told](bool on) { told.push_back(on); });
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED,
                       SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
        EXPECT_TRUE(mapper.Handle(WindowEvent(what)));
        world.Frame();
    }
    EXPECT_EQ(told, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(world.engine().application().focused());
}

}  // namespace
