#pragma once

#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "frontend/TextureCache.h"
#include "platform/engine/Engine.h"

namespace engine {
class Image;
class Slider;
class Text;
}  // namespace engine

namespace frontend {

class FontLibrary;

// Draws the engine's node tree with an SDL renderer: the scene's nodes, then the persistent ones,
// each subtree in tree order (which is the drawing order), only nodes active in the hierarchy.
// The 1920×1080 canvas is letterboxed into the screen as the engine's Screen says; nothing is
// drawn over the black bars.
class SceneRenderer {
  public:
    SceneRenderer(SDL_Renderer* renderer, FontLibrary& fonts);

    // Clears the output and draws the tree; the engine's screen size must match the output.
    void Draw(engine::Engine& engine);
    // A digest of everything Draw would put on the screen (each drawn node's place, picture,
    // colours, words and value, and the screen's size): the same digest, the same picture.
    std::uint64_t Fingerprint(engine::Engine& engine);
    // A small readout in the top left corner, over everything.
    void DrawOverlay(std::string_view text);
    TextureCache& textures() { return cache_; }

  private:
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;  // SDL pixels: origin top left, y down
        bool flipX = false, flipY = false;
    };

    void DrawChildren(const engine::Node& node, bool greyed);
    void Digest(const engine::Node& node, bool greyed, std::uint64_t& h) const;
    void DrawNode(const engine::Node& node, bool greyed);
    void DrawImage(const engine::Image& image, const PixelRect& rect, float pixelsPerUnit,
                   bool greyed);
    void DrawSlider(const engine::Slider& slider, const PixelRect& rect, bool greyed,
                    bool hasImage);
    void DrawText(const engine::Text& text, const PixelRect& rect, float scale, bool greyed);
    void Blit(const CachedTexture& texture, Uint8 alpha, SDL_Rect src, SDL_Rect dst,
              bool flipX = false, bool flipY = false);
    PixelRect ToPixels(const engine::Node& node) const;
    bool Visible(const PixelRect& r) const;

    SDL_Renderer* renderer_;
    TextureCache cache_;
    const engine::Screen* screen_ = nullptr;
    SDL_Rect canvas_{};
    int outputWidth_ = 0;
    int outputHeight_ = 0;
};

}  // namespace frontend
