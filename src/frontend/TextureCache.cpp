/*
 * Keeps drawn sprites, plain rectangles and texts as SDL textures in one map, within a budget of
 * bytes. Sprite, Solid and Text work alike: hash the request into a key, check the entry found
 * against the full request, and otherwise draw, upload and store a new one. BeginFrame advances
 * the frame number with which each use is stamped, and eviction goes by those stamps. A returned
 * pointer holds only until its entry is dropped, so callers should ask again each frame. Failures
 * give null and are not stored, so the next call tries again.
 */
#include "frontend/TextureCache.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "frontend/FontLibrary.h"

namespace frontend {

namespace {

constexpr std::uint64_t kIdleFrames = 1800;  // half a minute at 60 frames a second
// Idle entries are looked for this often even within the budget, so an unused one goes at most
// 1800 + 256 = 2056 frames after its last use.
constexpr std::uint64_t kSweepEvery = 256;
// An area in pixels, compared with the core's width times height.
constexpr int kSolidCoreMin = 128 * 64;  // smaller cores fade cheaply enough with their picture

// The result depends on the order in which values are mixed in. Different requests can still
// collide, so a key alone never proves a match.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

std::uint64_t HashText(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Steps of 1/256: 1.5 and 1.501 both give 384. Scales in the same step share a key, and
// SameRequest then decides whether the picture fits.
int Quantized(float pixelsPerUnit) { return static_cast<int>(std::lround(pixelsPerUnit * 256.0f)); }

// Whether a picture made for `made` is the one `wanted` would make. Outlines are as wide as the
// pixels per unit say, to the fraction of a pixel, so a sprite with one matches only at the very
// same scale: a nearby one (a node that pulses) gives other edge pixels.
bool SameRequest(const RasterRequest& made, const RasterRequest& wanted, bool exactScale) {
    return made.width == wanted.width && made.height == wanted.height &&
           made.greyed == wanted.greyed && made.tint == wanted.tint &&
           (exactScale ? made.pixelsPerUnit == wanted.pixelsPerUnit
                       : Quantized(made.pixelsPerUnit) == Quantized(wanted.pixelsPerUnit));
}

int AlignOf(engine::TextAlign a) {
    switch (a) {
        case engine::TextAlign::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case engine::TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case engine::TextAlign::Center:
            break;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, FontLibrary& fonts, std::size_t budgetBytes)
    : renderer_(renderer), fonts_(fonts), rasterizer_(fonts), budget_(budgetBytes) {}

// Must run while the renderer still exists: SDL frees a renderer's textures along with it, and
// they would then be destroyed twice.
TextureCache::~TextureCache() {
    for (auto& [key, entry] : entries_) Destroy(entry.texture);
    for (auto& t : retired_) Destroy(t);
}

// Resetting the struct makes a second call on it harmless, which Store relies on when it hands a
// texture over.
void TextureCache::Destroy(CachedTexture& texture) {
    if (texture.texture) SDL_DestroyTexture(texture.texture);
    if (texture.solidCore) SDL_DestroyTexture(texture.solidCore);
    texture = {};
}

// To be called once a frame, before anything is looked up. Retired textures can go now that the
// frame that drew them is over. The number is raised before evicting, so that entries used in the
// last frame may be evicted too.
void TextureCache::BeginFrame() {
    for (auto& t : retired_) Destroy(t);
    retired_.clear();
    ++frame_;
    if (bytes_ > budget_ || frame_ % kSweepEvery == 0) Evict();
}

const CachedTexture* TextureCache::Use(Entry& entry) {
    entry.lastUsed = frame_;
    return &entry.texture;
}

TextureCache::Entry& TextureCache::Store(std::uint64_t key, Entry entry) {
    if (auto it = entries_.find(key); it != entries_.end()) {
        // Another picture of the same key, made this frame: the old one may be drawn still.
        retired_.push_back(it->second.texture);
        // Cleared so that Drop removes the entry and its bytes without destroying the texture now
        // waiting in retired_.
        it->second.texture = {};
        Drop(it);
    }
    // Each stored picture gets a new serial, even one that replaces another under the same key.
    entry.texture.serial = nextSerial_++;
    bytes_ += entry.bytes;
    entry.lastUsed = frame_;
    // The key is free by now, so this inserts. References to elements of an unordered_map survive
    // rehashing, so the result stays good while the entry is in the map.
    return entries_.emplace(key, std::move(entry)).first->second;
}

void TextureCache::Drop(std::unordered_map<std::uint64_t, Entry>::iterator it) {
    Destroy(it->second.texture);
    bytes_ -= it->second.bytes;
    entries_.erase(it);
}

// Destroys at once rather than retiring, so pointers handed out earlier in the frame are dead
// afterwards.
void TextureCache::Clear() {
    while (!entries_.empty()) Drop(entries_.begin());
}

void TextureCache::Evict() {
    order_.clear();
    for (const auto& [key, entry] : entries_) {
        // Entries used in the current frame are left out, even if that keeps the cache over its
        // budget.
        if (entry.lastUsed < frame_) order_.emplace_back(entry.lastUsed, key);
    }
    std::sort(order_.begin(), order_.end());
    for (const auto& [lastUsed, key] : order_) {
        // The list runs from the oldest use, so the first entry that is not idle ends the work
        // once the budget is met. At frame 5000 an entry last used at 3100 goes in any case, one
        // from 3300 only while too many bytes are held.
        const bool idle = frame_ - lastUsed > kIdleFrames;
        if (!idle && bytes_ <= budget_) break;
        Drop(entries_.find(key));
    }
}

const CachedTexture* TextureCache::Sprite(const engine::SpriteRef& sprite,
                                          const RasterRequest& request) {
    if (!sprite || request.width <= 0 || request.height <= 0) return nullptr;
    // The first value, 1 here, 2 for texts and 3 for plain rectangles, sets the kinds apart. The
    // sprite enters by its address, so changing a sprite in place does not lead to a new key.
    std::uint64_t key = Mix(1, reinterpret_cast<std::uintptr_t>(sprite.get()));
    key = Mix(key, static_cast<std::uint64_t>(request.width) << 32 |
                       static_cast<std::uint32_t>(request.height));
    key = Mix(key, static_cast<std::uint64_t>(Quantized(request.pixelsPerUnit)) << 1 |
                       (request.greyed ? 1u : 0u));
    key = Mix(key, request.tint);
    if (auto it = entries_.find(key);
        it != entries_.end() && it->second.sprite == sprite &&
        SameRequest(it->second.request, request, it->second.exactScale)) {
        return Use(it->second);
    }

    const OpaqueCore core = rasterizer_.Rasterize(*sprite, request, pixels_);
    // True only when the core spans the whole picture. Small pictures have no core and so count as
    // not opaque.
    const bool opaque = core.w == request.width && core.h == request.height;
    Entry entry;
    CachedTexture& t = entry.texture;
    t = {nullptr, request.width, request.height, opaque, {core.x, core.y, core.w, core.h}, nullptr};
    // RGB888 also takes four bytes a pixel and ignores the top one, so the same pixels and pitch
    // serve both formats.
    t.texture =
        SDL_CreateTexture(renderer_, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                          SDL_TEXTUREACCESS_STATIC, request.width, request.height);
    if (!t.texture) {
        spdlog::warn("front end: no texture for sprite '{}' at {}x{}: {}", sprite->name,
                     request.width, request.height, SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(t.texture, nullptr, pixels_.data(), request.width * 4);
    entry.bytes = static_cast<std::size_t>(request.width) * request.height * 4;
    // A picture with some transparency gets a second texture of just its opaque core. If that
    // cannot be created, the picture is still stored without it.
    if (!opaque && core.w * core.h >= kSolidCoreMin) {
        t.solidCore = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                        core.w, core.h);
        if (t.solidCore) {
            // Starts at the core's top left pixel but steps by the full picture's rows: a core at
            // (20, 10) in a picture 200 wide begins at pixel 2020.
            SDL_UpdateTexture(
                t.solidCore, nullptr,
                pixels_.data() + static_cast<std::size_t>(core.y) * request.width + core.x,
                request.width * 4);
            entry.bytes += static_cast<std::size_t>(core.w) * core.h * 4;
        }
    }
    // A single huge sprite (a background) should not keep its scratch pixels for ever.
    if (pixels_.capacity() > (1u << 20)) std::vector<std::uint32_t>().swap(pixels_);

    entry.sprite = sprite;
    entry.request = request;
    entry.exactScale = SpriteRasterizer::UsesPixelsPerUnit(*sprite);
    return &Store(key, std::move(entry)).texture;
}

const CachedTexture* TextureCache::Solid(int width, int height, std::uint32_t rgb) {
    if (width <= 0 || height <= 0) return nullptr;
    std::uint64_t key =
        Mix(3, static_cast<std::uint64_t>(width) << 32 | static_cast<std::uint32_t>(height));
    key = Mix(key, rgb);
    // The extra tests reject an entry of another kind under the same key: sprites have a sprite
    // set, and texts are never empty.
    if (auto it = entries_.find(key); it != entries_.end() && !it->second.sprite &&
                                      it->second.text.empty() && it->second.rgb == rgb &&
                                      it->second.texture.width == width &&
                                      it->second.texture.height == height && it->second.px == 0) {
        return Use(it->second);
    }
    Entry entry;
    CachedTexture& t = entry.texture;
    t = {nullptr, width, height, true, {0, 0, width, height}, nullptr};
    t.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                  width, height);
    if (!t.texture) return nullptr;
    pixels_.assign(static_cast<std::size_t>(width) * height, 0xff000000u | rgb);
    SDL_UpdateTexture(t.texture, nullptr, pixels_.data(), width * 4);
    // Swapped with an empty vector because clearing would keep the memory; the limit is 1,048,576
    // pixels, or 4 MiB.
    if (pixels_.capacity() > (1u << 20)) std::vector<std::uint32_t>().swap(pixels_);
    entry.rgb = rgb;
    entry.bytes = static_cast<std::size_t>(width) * height * 4;
    return &Store(key, std::move(entry)).texture;
}

const CachedTexture* TextureCache::Text(std::string_view text, int px, int wrapWidth,
                                        engine::TextAlign align, std::uint32_t rgb, int maxHeight) {
    if (text.empty() || !fonts_.available()) return nullptr;
    const int alignment = AlignOf(align);
    std::uint64_t key = Mix(2, HashText(text));
    // Size, wrap width and alignment sit in separate bit ranges, from bits 40, 8 and 0, so
    // ordinary values do not overlap.
    key =
        Mix(key, static_cast<std::uint64_t>(px) << 40 | static_cast<std::uint64_t>(wrapWidth) << 8 |
                     static_cast<std::uint64_t>(alignment));
    key = Mix(key, rgb);
    key = Mix(key, static_cast<std::uint64_t>(std::max(0, maxHeight)));
    // The text itself is compared, not just its hash, so a collision cannot show the wrong words.
    if (auto it = entries_.find(key);
        it != entries_.end() && !it->second.sprite && it->second.text == text &&
        it->second.px == px && it->second.wrap == wrapWidth && it->second.maxHeight == maxHeight &&
        it->second.align == alignment && it->second.rgb == rgb) {
        return Use(it->second);
    }

    const SDL_Color colour{static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                           static_cast<Uint8>(rgb), 255};
    SDL_Surface* surface = fonts_.RenderFitted(text, px, wrapWidth, maxHeight, alignment, colour);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    // The size is read before the surface is freed, as the entry needs it afterwards.
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        spdlog::warn("front end: no texture for text at {} px: {}", px, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);

    Entry entry;
    entry.texture = {texture, w, h, false};
    // A copy, because the view may point at a string that does not outlive the call.
    entry.text.assign(text);
    entry.px = px;
    entry.wrap = wrapWidth;
    entry.maxHeight = maxHeight;
    entry.align = alignment;
    entry.rgb = rgb;
    entry.bytes = static_cast<std::size_t>(w) * h * 4;
    return &Store(key, std::move(entry)).texture;
}

}  // namespace frontend
