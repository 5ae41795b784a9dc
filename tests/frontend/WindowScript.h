#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PngImage.h"
#include "platform/engine/Engine.h"

namespace frontend_test {

// A player at a real window: actions at given frames of the window's loop, sending real SDL mouse
// events to the window and reading back what the window shows. Hand `PerFrame()` to RunWindow.
class WindowScript {
  public:
    WindowScript(engine::Engine& engine, std::string windowTitle)
        : engine_(engine), title_(std::move(windowTitle)) {}

    void At(int frame, std::function<void()> action) {
        actions_[frame].push_back(std::move(action));
    }
    // Press on `from`, move to `to` over `frames` frames, rest there for `holdFrames`, release.
    void Drag(int frame, engine::Vec2 from, engine::Vec2 to, int frames, int holdFrames = 0);
    // Press and release on the same spot, `frames` apart.
    void Tap(int frame, engine::Vec2 at, int frames = 4);
    // At `frame`, reads the window into a PNG in the build tree and keeps it under `name`.
    void Capture(int frame, const std::string& name);
    void QuitAt(int frame);
    // A key press and release, as the keyboard sends them.
    void Key(int frame, SDL_Keycode key, Uint16 modifiers = KMOD_NONE);
    // The window manager's close button.
    void CloseAt(int frame);
    void ResizeAt(int frame, int width, int height);

    std::function<void()> PerFrame();
    const PngImage& Picture(const std::string& name) const;
    int frame() const { return frame_; }
    // The window under test, found by its title.
    SDL_Window* Window() const;

  private:
    void Push(SDL_Event& e) const;
    SDL_Point ToWindow(engine::Vec2 world) const;
    void PushButton(Uint32 type, engine::Vec2 world) const;
    void PushMotion(engine::Vec2 world) const;
    void Read(const std::string& name);

    engine::Engine& engine_;
    std::string title_;
    std::map<int, std::vector<std::function<void()>>> actions_;
    std::map<std::string, PngImage> pictures_;
    int frame_ = 0;
};

}  // namespace frontend_test
