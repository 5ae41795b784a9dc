#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/SpriteRasterizer.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Text.h"

namespace frontend {

class FontLibrary;

// The software renderer blends a faded copy of a picture with an alpha channel ten times slower
// than one without, so solid pictures, and the solid core of large ones, are also kept without it.
struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool opaque = false;               // every pixel: then `texture` has no alpha channel
    SDL_Rect core{0, 0, 0, 0};         // a fully opaque part, if any
    SDL_Texture* solidCore = nullptr;  // that part without an alpha channel, for large pictures
    // Never the same for two textures the cache made: what a drawing compares, where an address
    // could be reused by a later texture.
    std::uint64_t serial = 0;
};

// Textures of sprites (per sprite, pixel size, colour, look and, for outlines, scale) and of texts
// (per text, pixel size, wrap width, alignment and colour). Transparency is not part of a texture
// but applied when it is copied, so a fade costs nothing. Least recently used textures go when the
// budget is exceeded or after long disuse.
class TextureCache {
  public:
    static constexpr std::size_t kDefaultBudgetBytes = 32u << 20;
    static constexpr int kMaxSide = 4096;

    TextureCache(SDL_Renderer* renderer, FontLibrary& fonts,
                 std::size_t budgetBytes = kDefaultBudgetBytes);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    void BeginFrame();
    // nullptr if the texture cannot be made (no renderer memory, zero size).
    const CachedTexture* Sprite(const engine::SpriteRef& sprite, const RasterRequest& request);
    // Words at `px`, made smaller if they would not fit `wrapWidth` and `maxHeight` (0: any)
    // (FontLibrary::RenderFitted).
    const CachedTexture* Text(std::string_view text, int px, int wrapWidth, engine::TextAlign align,
                              std::uint32_t rgb, int maxHeight = 0);
    // A plain rectangle of one colour (0xRRGGBB), to be faded.
    const CachedTexture* Solid(int width, int height, std::uint32_t rgb);

    // Drops every texture: the words are to be drawn in another font.
    void Clear();

    std::size_t bytes() const { return bytes_; }
    std::size_t count() const { return entries_.size(); }

  private:
    struct Entry {
        CachedTexture texture;
        engine::SpriteRef
            sprite;  // keeps the sprite alive, so its address cannot be reused meanwhile
        std::string text;
        int px = 0;
        int wrap = 0;
        int maxHeight = 0;
        int align = 0;
        std::uint32_t rgb = 0;
        RasterRequest request;
        bool exactScale = false;  // the sprite has outlines: it fits `request`'s scale alone
        std::uint64_t lastUsed = 0;
        std::size_t bytes = 0;
    };

    const CachedTexture* Use(Entry& entry);
    Entry& Store(std::uint64_t key, Entry entry);
    void Drop(std::unordered_map<std::uint64_t, Entry>::iterator it);
    static void Destroy(CachedTexture& texture);
    void Evict();

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    // Textures replaced during a frame live on to its end: the frame's drawing is issued after
    // all of it is known.
    std::vector<CachedTexture> retired_;
    std::uint64_t nextSerial_ = 1;
    SpriteRasterizer rasterizer_;
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::vector<std::uint32_t> pixels_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>>
        order_;  // eviction scratch: (last use, key)
};

}  // namespace frontend
