#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// The 1920×1080 canvas is placed in the screen as the engine's Screen says, and the whole screen
// is drawn: a picture that covers the whole canvas (a background, a dim) reaches every edge, its
// outermost pixels stretched out beyond the canvas, so no shape of screen shows bars.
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
    // The share of a text's rectangle, on each side, that its words wrap clear of.
    static constexpr float kTextPad = 0.04f;
    // Draws in the font and the writing of the run's language from now on (a no-op while it
    // stays); Draw follows it by itself. The font file of a language comes from `fontFor` (the
    // desktop's FindFont); without one the font stays and only the writing follows.
    void FollowLanguage(const engine::Words& words);
    void SetFontFinder(std::function<std::string(const std::string&)> fontFor) {
        fontFor_ = std::move(fontFor);
    }

    // Whether the output keeps its pixels from one Draw to the next (a software renderer's
    // surface does; a window's accelerated back buffer does not). Then Draw repaints only where
    // the picture changed: the parts whose drawing differs from the last frame's, with everything
    // drawn over them there, pixel for pixel as a whole repaint. On by default for a software
    // renderer.
    void SetOutputKeepsPixels(bool keeps) {
        keepsPixels_ = keeps;
        Invalidate();
    }
    // The next Draw repaints everything (something else drew on the output, or it was lost).
    void Invalidate() { lastOps_.clear(), whole_ = true; }
    // Where the last Draw painted, in output pixels (origin top left): the whole output, the
    // rectangles that changed, or nothing when the picture stayed the same.
    const std::vector<SDL_Rect>& repainted() const { return repainted_; }

  private:
    // One drawing call of a frame, recorded first and issued once the frame's list is complete.
    struct Op {
        enum class Kind : std::uint8_t { Fill, Copy, CopyFlipped } kind = Kind::Fill;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_Color colour{};  // a fill's colour; a copy's alpha is colour.a
        int flip = 0;
        SDL_Texture* texture = nullptr;  // valid only in the frame that recorded it
        std::uint64_t serial = 0;        // which texture, compared across frames
        SDL_Rect src{};
        SDL_Rect dst{};
        bool operator==(const Op& o) const;
    };
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;  // SDL pixels: origin top left, y down
        // The size before its edges are rounded to pixels: the same wherever the node moves, so a
        // moving picture is made once, not again at each pixel it crosses.
        float fw = 0, fh = 0;
        bool flipX = false, flipY = false;
    };

    void DrawChildren(const engine::Node& node, bool greyed);
    void Digest(const engine::Node& node, bool greyed, std::uint64_t& h) const;
    void DrawNode(const engine::Node& node, bool greyed);
    // sx, sy: the node's scale, which the copy applies to the picture made at rest.
    void DrawImage(const engine::Image& image, const PixelRect& rect, float pixelsPerUnit,
                   bool greyed, float sx, float sy, bool reach);
    // Stretches a picture drawn whole at `inside` out to the output's edges.
    void ReachEdges(const CachedTexture& texture, const SDL_Rect& inside, Uint8 alpha);
    void DrawSlider(const engine::Slider& slider, const PixelRect& rect, bool greyed,
                    bool hasImage);
    void DrawText(const engine::Text& text, const PixelRect& rect, float scale, bool greyed,
                  float sx, float sy);
    void Blit(const CachedTexture& texture, Uint8 alpha, SDL_Rect src, SDL_Rect dst,
              bool flipX = false, bool flipY = false);
    PixelRect ToPixels(const engine::Node& node) const;
    bool Visible(const PixelRect& r) const;
    void Issue(const Op& op);
    // The rectangles where this frame's list differs from the last one's; false if the whole
    // canvas is to be repainted.
    bool Changed(std::vector<SDL_Rect>& dirty) const;

    SDL_Renderer* renderer_;
    bool keepsPixels_ = false;
    bool whole_ = true;
    std::vector<Op> ops_;
    std::vector<Op> lastOps_;
    std::vector<SDL_Rect> repainted_;
    std::vector<SDL_Rect> dirty_;  // this frame's changed rectangles, while they are found
    SDL_Rect lastCanvas_{};
    int lastOutputWidth_ = 0, lastOutputHeight_ = 0;
    TextureCache cache_;
    FontLibrary& fonts_;
    // The language whose font and writing the words are drawn in.
    std::string language_ = "en";
    std::function<std::string(const std::string&)> fontFor_;
    const engine::Screen* screen_ = nullptr;
    SDL_Rect canvas_{};
    int outputWidth_ = 0;
    int outputHeight_ = 0;
};

}  // namespace frontend
