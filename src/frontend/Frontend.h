#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/engine/Engine.h"

namespace frontend {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool showFrameTime = false;
    std::string title = "Pocket Clinic";
};

// Opens a resizable window and runs the engine on the display's clock (vsync, else 60 frames a
// second) until the window closes or the game asks to quit. `perFrame` (may be empty) runs before
// each engine step. Returns 0 on a clean close, non-zero with a message on stderr if the window
// cannot open.
int RunWindow(engine::Engine& engine, const WindowOptions& options,
              const std::function<void()>& perFrame = {});

// Renders the engine's current node tree into a PNG of width×height with the software renderer;
// needs no display.
bool SaveScreenshot(engine::Engine& engine, const std::string& pngPath, int width, int height);

// Whether a window can be opened here (a display exists).
bool DisplayAvailable();

// The folder of the shipped assets (engine::ShippedFolder). Empty, with an error line naming the
// place looked at, when the font is not there.
std::filesystem::path AssetFolder();

// The shipped font in the asset folder; empty if there is none.
std::string FindFont();
// The shipped font that draws `language`'s script: DejaVu Sans for the Latin ones, a Noto font cut
// to the catalogue's characters for Arabic, Hindi and Chinese.
std::string FindFont(const std::string& language);

}  // namespace frontend
