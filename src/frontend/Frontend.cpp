#include "frontend/Frontend.h"

#include <SDL.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "frontend/AudioOutput.h"
#include "frontend/FontLibrary.h"
#include "frontend/FramePacer.h"
#include "frontend/InputMapper.h"
#include "frontend/PngWriter.h"
#include "frontend/SceneRenderer.h"
#include "platform/engine/ShippedFiles.h"

namespace frontend {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFontFile = "DejaVuSans.ttf";
constexpr double kFallbackPeriod = 1.0 / 60.0;

// SDL_Quit is left to the program: it would also clear the hints the program has set.
void QuitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

// The window's renderer, drawing each language in the shipped font of its script.
std::unique_ptr<SceneRenderer> NewScene(SDL_Renderer* renderer, FontLibrary& fonts) {
    auto scene = std::make_unique<SceneRenderer>(renderer, fonts);
    scene->SetFontFinder([](const std::string& language) { return FindFont(language); });
    return scene;
}

// The error_code overload keeps a missing or unreadable path from throwing; it just counts as no
// file.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Seconds per frame for the pacer: a 144 Hz display gives about 0.0069. Without vsync, or when SDL
// reports no refresh rate (0), it is 1/60.
double DisplayPeriod(SDL_Window* window, bool vsync) {
    if (!vsync) return kFallbackPeriod;
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return kFallbackPeriod;
    }
    return 1.0 / mode.refresh_rate;
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, bool& vsync) {
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        spdlog::info("front end: no accelerated renderer ({}); drawing in software",
                     SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    // Set from what the renderer reports, not from what was requested, and left false if its info
    // cannot be read; DisplayPeriod and FramePacer both depend on it.
    vsync = false;
    if (renderer) {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer, &info) == 0) {
            vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            spdlog::info("front end: renderer '{}', vsync {}", info.name, vsync ? "on" : "off");
        }
    }
    return renderer;
}

// What the window is drawn with. By preference a software renderer on the window's own surface:
// its pixels stay from one frame to the next, so the scene renderer repaints only what changed,
// and only those rectangles go to the display. A window without a surface of its own gets a
// renderer of its own (accelerated where it can be), drawn whole and presented whole.
class WindowOutput {
  public:
    explicit WindowOutput(SDL_Window* window) : window_(window) {}
    ~WindowOutput() {
        if (renderer_) SDL_DestroyRenderer(renderer_);
    }
    WindowOutput(const WindowOutput&) = delete;
    WindowOutput& operator=(const WindowOutput&) = delete;

    bool Open() {
        if (BindSurface()) {
            SDL_RendererInfo info{};
            if (SDL_GetRendererInfo(renderer_, &info) == 0)
                spdlog::info("front end: renderer '{}' on the window's surface, vsync off",
                             info.name);
            return true;
        }
        spdlog::info("front end: the window has no surface to draw on ({}); using a renderer",
                     SDL_GetError());
        renderer_ = CreateWindowRenderer(window_, vsync_);
        return renderer_ != nullptr;
    }
    // After the window changed size (or full screen), its surface is a new one, and the renderer
    // on the old one must go (after everything made with it) for a new one.
    bool SurfaceChanged() const {
        if (!onSurface_) return false;
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        return w != width_ || h != height_;
    }
    bool Rebind() {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
        if (BindSurface()) return true;
        spdlog::error("front end: the window's surface is lost: {}", SDL_GetError());
        return false;
    }
    // Shows what was drawn: on the surface, only the rectangles given (output pixels).
    void Present(const std::vector<SDL_Rect>& rects) {
        if (!onSurface_) {
            SDL_RenderPresent(renderer_);
            return;
        }
        SDL_RenderFlush(renderer_);
        if (rects.empty()) return;
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
    SDL_Renderer* renderer() const { return renderer_; }
    bool vsync() const { return vsync_; }
    bool onSurface() const { return onSurface_; }

  private:
    bool BindSurface() {
        surface_ = SDL_GetWindowSurface(window_);
        renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        onSurface_ = renderer_ != nullptr;
        width_ = surface_ ? surface_->w : 0;
        height_ = surface_ ? surface_->h : 0;
        return onSurface_;
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool onSurface_ = false;
    bool vsync_ = false;
    int width_ = 0, height_ = 0;
};

// The window's frame loop; the SDL objects around it are owned by RunWindow.
class WindowLoop {
  public:
    WindowLoop(engine::Engine& engine, SDL_Window* window, WindowOutput& output,
               const WindowOptions& options)
        : engine_(engine),
          window_(window),
          output_(output),
          options_(options),
          fonts_(FindFont()),
          scene_(NewScene(output.renderer(), fonts_)),
          input_(engine.input()),
          pacer_(DisplayPeriod(window, output.vsync()), output.vsync()) {}

    void Run(const std::function<void()>& perFrame, std::uint64_t openedAt) {
        bool first = true;
        while (true) {
            const double dt = pacer_.BeginFrame();
            if (!PumpEvents()) return;
            FollowWindowSize();
            if (perFrame) perFrame();
            engine_.Step(dt);
            audio_.Sync(engine_);
            FollowScreenSaver();
            // A frame that would show the same picture as the last is not drawn again: an idle
            // screen costs next to nothing. The window's own events (uncovered, resized) and a
            // second gone by draw it anyway.
            const std::uint64_t picture = scene_->Fingerprint(engine_);
            const std::uint64_t now = SDL_GetTicks64();
            const bool redraw = first || redraw_ || options_.showFrameTime ||
                                picture != lastPicture_ || now - drawnAt_ >= 1000;
            if (redraw) {
                scene_->Draw(engine_);
                if (options_.showFrameTime) scene_->DrawOverlay(pacer_.Readout());
            }
            pacer_.WorkDone();
            if (redraw) {
                // Only what was painted goes to the display (the readout is over the whole).
                if (options_.showFrameTime) {
                    int w = 0, h = 0;
                    SDL_GetRendererOutputSize(output_.renderer(), &w, &h);
                    output_.Present({SDL_Rect{0, 0, w, h}});
                } else {
                    output_.Present(scene_->repainted());
                }
                lastPicture_ = picture;
                drawnAt_ = now;
                redraw_ = false;
            }
            if (first) {
                first = false;
                const double ms = (SDL_GetPerformanceCounter() - openedAt) * 1000.0 /
                                  static_cast<double>(SDL_GetPerformanceFrequency());
                spdlog::info("front end: first frame drawn {:.0f} ms after opening the window", ms);
            }
            if (engine_.application().quitRequested()) return;
            pacer_.EndFrame();
        }
    }

  private:
    bool PumpEvents() {
        SDL_Event event;
        bool open = true;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT) {
                // Uncovered, resized or moved: what the window shows may be gone, so all of it
                // is painted again, on a new surface if the window has one.
                redraw_ = true;
                if (output_.SurfaceChanged()) {
                    scene_.reset();  // its textures belong to the renderer that goes
                    if (!output_.Rebind()) return false;
                    scene_ = NewScene(output_.renderer(), fonts_);
                }
                scene_->Invalidate();
            }
            if (InputMapper::TogglesFullScreen(event)) ToggleFullScreen();
            open = input_.Handle(event) && open;
        }
        return open;
    }

    // Full screen at the desktop's own size, or back to the window it was.
    void ToggleFullScreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        // Remembered only on the way into full screen, while the window still has its own size.
        if (!full) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            spdlog::warn("front end: cannot switch full screen {}: {}", full ? "off" : "on",
                         SDL_GetError());
            return;
        }
        // Without a window manager nothing else gives the window its old size back.
        if (full && windowedWidth_ > 0) SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        spdlog::info("front end: full screen {}", full ? "off" : "on");
    }

    // Cheap enough to follow every frame, so no resize or display change is ever missed.
    void FollowWindowSize() {
        int pw = 0, ph = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(output_.renderer(), &pw, &ph);
        SDL_GetWindowSize(window_, &ww, &wh);
        if (pw <= 0 || ph <= 0) return;
        if (pw != engine_.screen().width() || ph != engine_.screen().height())
            engine_.screen().SetSize(pw, ph);
        input_.SetGeometry(ww, wh, pw, ph);
    }

    void FollowScreenSaver() {
        const bool awake = engine_.application().keepScreenAwake();
        if (awake == screenAwake_) return;
        screenAwake_ = awake;
        if (awake) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }

    engine::Engine& engine_;
    SDL_Window* window_;
    WindowOutput& output_;
    const WindowOptions& options_;
    FontLibrary fonts_;
    std::unique_ptr<SceneRenderer> scene_;
    AudioOutput audio_;
    InputMapper input_;
    FramePacer pacer_;
    bool screenAwake_ = false;
    bool redraw_ = true;
    std::uint64_t lastPicture_ = 0;
    std::uint64_t drawnAt_ = 0;
    // Stay 0 until the first switch to full screen, which tells ToggleFullScreen there is no size
    // to restore.
    int windowedWidth_ = 0;
    int windowedHeight_ = 0;
};

}  // namespace

fs::path AssetFolder() {
    const fs::path folder = engine::ShippedFolder();
    if (folder.empty()) {
        spdlog::error(
            "front end: assets not found: the program's own location cannot be read "
            "from /proc/self/exe");
        return {};
    }
    if (IsFile(folder / "fonts" / kFontFile)) return folder;
    spdlog::error(
        "front end: assets not found: {} holds no fonts/{} (the program looks for its assets in "
        "../share/pocket-clinic beside its own folder)",
        folder.string(), kFontFile);
    return {};
}

std::string FindFont() {
    const fs::path folder = AssetFolder();
    return folder.empty() ? std::string{} : (folder / "fonts" / kFontFile).string();
}

std::string FindFont(const std::string& language) {
    const fs::path folder = AssetFolder();
    if (folder.empty()) return {};
    return (folder / "fonts" / FontLibrary::FileFor(language)).string();
}

// Video has to be running for the driver to be known, so it is started and stopped again here. The
// "offscreen" and "dummy" drivers start without any display, so a successful start alone proves
// nothing.
bool DisplayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool real = driver && std::strcmp(driver, "offscreen") != 0 &&
                      std::strcmp(driver, "dummy") != 0 && SDL_GetNumVideoDisplays() > 0;
    QuitVideo();
    return real;
}

int RunWindow(engine::Engine& engine, const WindowOptions& options,
              const std::function<void()>& perFrame) {
    const std::uint64_t openedAt = SDL_GetPerformanceCounter();
    // The first click on a window that is not focused yet should still reach the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's surface is the display's own (shared memory on X11), not a texture of a GL
    // renderer behind it: sending it the changed rectangles then costs only those.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        spdlog::error("front end: cannot open a window: {}", SDL_GetError());
        return 1;
    }
    const int width = options.width > 0 ? options.width : WindowOptions{}.width;
    const int height = options.height > 0 ? options.height : WindowOptions{}.height;
    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        spdlog::error("front end: cannot open a window: {}", SDL_GetError());
        QuitVideo();
        return 1;
    }
    {
        WindowOutput output(window);
        if (!output.Open()) {
            spdlog::error("front end: cannot draw into the window: {}", SDL_GetError());
            SDL_DestroyWindow(window);
            QuitVideo();
            return 1;
        }
        WindowLoop loop(engine, window, output, options);
        loop.Run(perFrame, openedAt);
    }
    SDL_DestroyWindow(window);
    QuitVideo();
    return 0;
}

bool SaveScreenshot(engine::Engine& engine, const std::string& pngPath, int width, int height) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        spdlog::error("front end: a screenshot of {}x{} pixels cannot be made", width, height);
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        spdlog::error("front end: no software renderer for the screenshot: {}", SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    // Drawn at the picture's size; the engine's own screen is left as it was.
    const int oldWidth = engine.screen().width(), oldHeight = engine.screen().height();
    engine.screen().SetSize(width, height);
    {
        FontLibrary fonts(FindFont());
        SceneRenderer scene(renderer, fonts);
        scene.SetFontFinder([](const std::string& language) { return FindFont(language); });
        scene.Draw(engine);
        SDL_RenderFlush(renderer);
    }
    engine.screen().SetSize(oldWidth, oldHeight);
    const bool ok = PngWriter::Write(surface, pngPath);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace frontend
