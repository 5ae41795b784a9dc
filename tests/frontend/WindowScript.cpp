/*
 * Plays a timed script of mouse, key, resize and capture steps against a real SDL window. The
 * public calls only store closures under a frame number; the function from PerFrame runs those of
 * the current frame and then moves the counter on. Input closures find the window by its title,
 * turn world points into window coordinates and push SDL events, so they follow the window's size
 * at that moment. Captures are kept by name for Picture to return once their frame has run.
 */
#include "WindowScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "frontend/PngWriter.h"

namespace frontend_test {

// With frame 10, frames 4 and holdFrames 2, the press comes at 10, moves at 11 to 14 and the
// release at 10 + 4 + 1 + 2 = 17. The last move has t = 1, so the pointer rests exactly on the
// target before release.
void WindowScript::Drag(int frame, engine::Vec2 from, engine::Vec2 to, int frames, int holdFrames) {
    At(frame, [this, from] { PushButton(SDL_MOUSEBUTTONDOWN, from); });
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / frames;
        const engine::Vec2 p = from + (to - from) * t;
        At(frame + i, [this, p] { PushMotion(p); });
    }
    At(frame + frames + 1 + holdFrames, [this, to] { PushButton(SDL_MOUSEBUTTONUP, to); });
}

void WindowScript::Tap(int frame, engine::Vec2 at, int frames) {
    At(frame, [this, at] { PushButton(SDL_MOUSEBUTTONDOWN, at); });
    At(frame + frames, [this, at] { PushButton(SDL_MOUSEBUTTONUP, at); });
}

void WindowScript::Capture(int frame, const std::string& name) {
    At(frame, [this, name] { Read(name); });
}

void WindowScript::QuitAt(int frame) {
    At(frame, [this] { engine_.application().Quit(); });
}

// Press and release go out in the same frame. The modifiers travel only in the event: pushing it
// does not change SDL's own keyboard state.
void WindowScript::Key(int frame, SDL_Keycode key, Uint16 modifiers) {
    At(frame, [this, key, modifiers] {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
            e.key.keysym.mod = modifiers;
            Push(e);
        }
    });
}

// Takes the path of a user closing the window, through the event queue, where QuitAt tells the
// application directly.
void WindowScript::CloseAt(int frame) {
    At(frame, [this] {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_CLOSE;
        Push(e);
    });
}

void WindowScript::ResizeAt(int frame, int width, int height) {
    At(frame, [this, width, height] {
        SDL_Window* w = Window();
        ASSERT_NE(w, nullptr) << "no window titled '" << title_ << "'";
        SDL_SetWindowSize(w, width, height);
    });
}

// The window id is filled in here because the window need not exist yet when the script is
// written. Events share one union, so a kind that is neither window, key, motion nor button needs
// its own case.
void WindowScript::Push(SDL_Event& e) const {
    SDL_Window* w = Window();
    ASSERT_NE(w, nullptr) << "no window titled '" << title_ << "'";
    switch (e.type) {
        case SDL_WINDOWEVENT:
            e.window.windowID = SDL_GetWindowID(w);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.key.windowID = SDL_GetWindowID(w);
            break;
        case SDL_MOUSEMOTION:
            e.motion.windowID = SDL_GetWindowID(w);
            break;
        default:
            e.button.windowID = SDL_GetWindowID(w);
            break;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// The closure holds this, so the script has to outlive it. Steps stored for a frame that has
// already passed are not run.
std::function<void()> WindowScript::PerFrame() {
    return [this] {
        if (auto it = actions_.find(frame_); it != actions_.end()) {
            for (auto& action : it->second) action();
        }
        ++frame_;
    };
}

// An unknown name gives an empty picture whose loaded() is false, so the reference is valid either
// way.
const PngImage& WindowScript::Picture(const std::string& name) const {
    static const PngImage none;
    auto it = pictures_.find(name);
    return it == pictures_.end() ? none : it->second;
}

SDL_Window* WindowScript::Window() const {
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w && title_ == SDL_GetWindowTitle(w)) return w;
    }
    return nullptr;
}

// Screen points count from the bottom and SDL's from the top, and the two sizes may differ. With a
// 1920x1080 screen in a 960x540 window, screen point (600, 300) becomes (300, (1080 - 300) / 2) =
// (300, 390).
SDL_Point WindowScript::ToWindow(engine::Vec2 world) const {
    SDL_Window* w = Window();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(w, &ww, &wh);
    const engine::Screen& screen = engine_.screen();
    const engine::Vec2 s = screen.WorldToScreen(world);
    const float sx = static_cast<float>(screen.width()) / ww,
                sy = static_cast<float>(screen.height()) / wh;
    return {static_cast<int>(std::floor(s.x / sx)),
            static_cast<int>(std::floor((screen.height() - s.y) / sy))};
}

void WindowScript::PushButton(Uint32 type, engine::Vec2 world) const {
    const SDL_Point p = ToWindow(world);
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = p.x;
    e.button.y = p.y;
    Push(e);
}

void WindowScript::PushMotion(engine::Vec2 world) const {
    const SDL_Point p = ToWindow(world);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Marks the left button as held, so the move reads as part of a drag.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = p.x;
    e.motion.y = p.y;
    Push(e);
}

void WindowScript::Read(const std::string& name) {
    SDL_Window* w = Window();
    ASSERT_NE(w, nullptr) << "no window titled '" << title_ << "'";
    // What the window shows: the frame presented last, on the window's own surface (which the
    // game draws on and sends to the display), or kept by the window's renderer.
    SDL_Surface* surface = nullptr;
    bool read = false;
    if (SDL_Renderer* renderer = SDL_GetRenderer(w)) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                                    surface->pitch) == 0;
    } else {
        SDL_Surface* shown = SDL_GetWindowSurface(w);
        ASSERT_NE(shown, nullptr) << SDL_GetError();
        // A converted copy, because the window's surface belongs to SDL and must not be freed
        // below.
        surface = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_NE(surface, nullptr);
        read = true;
    }
    const std::string path = ScreenshotPath("window-" + name + ".png");
    const bool written = read && frontend::PngWriter::Write(surface, path);
    // Freed before the assertion, which returns from the function when it fails.
    SDL_FreeSurface(surface);
    ASSERT_TRUE(written) << SDL_GetError();
    std::cout << "window screenshot: " << path << "\n";
    pictures_[name] = PngImage::Load(path);
}

}  // namespace frontend_test
