#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "frontend/FontLibrary.h"
#include "frontend/Paint.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"

namespace frontend {

using engine::Color;
using engine::Node;

namespace {

// A slider's own look: a rounded track, a cheerful fill up to the value and a round handle.
const engine::SpriteRef& SliderTrack() {
    // A function-local static is built on the first call and then kept, so every frame hands the
    // cache the same sprite object.
    static const engine::SpriteRef s =
        engine::OneShapeSprite("slider-track", engine::Shape::RoundedRect, {0.86f, 0.89f, 0.93f, 1},
                               {0.55f, 0.60f, 0.70f, 1}, 3.0f);
    return s;
}
const engine::SpriteRef& SliderFill() {
    static const engine::SpriteRef s = engine::OneShapeSprite(
        "slider-fill", engine::Shape::RoundedRect, {0.30f, 0.72f, 0.36f, 1}, {0, 0, 0, 0}, 0.0f);
    return s;
}
const engine::SpriteRef& SliderHandle() {
    static const engine::SpriteRef s = engine::OneShapeSprite(
        "slider-handle", engine::Shape::Ellipse, {1, 1, 1, 1}, {0.45f, 0.50f, 0.60f, 1}, 3.0f);
    return s;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(float v) { return static_cast<int>(std::lround(v)); }

// Packs red, green and blue as 0xRRGGBB and drops alpha, which callers hand to Blit separately.
// Red 255, green 255, blue 153 gives 0xffff99.
std::uint32_t Rgb(Color c) {
    const SDL_Color s = paint::ToSdl(c);
    return std::uint32_t{s.r} << 16 | std::uint32_t{s.g} << 8 | s.b;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, FontLibrary& fonts)
    : renderer_(renderer), cache_(renderer, fonts), fonts_(fonts) {
    SDL_RendererInfo info{};
    keepsPixels_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

namespace {

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Edges are half-open, so rectangles that merely touch do not overlap: x from 0 to 10 and x from
// 10 to 20 share no pixel.
bool Overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The bounding box of both, which may take in pixels that neither had. That is why AddDirty has to
// test the result against the list again.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Adds a rectangle to a list of them, merging it with those it overlaps (and what the merged one
// then overlaps), so no pixel is in two of them; a long list becomes its bounding box.
void AddDirty(std::vector<SDL_Rect>& dirty, SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (std::size_t i = 0; i < dirty.size();) {
        if (Overlaps(dirty[i], r)) {
            r = Union(dirty[i], r);
            dirty.erase(dirty.begin() + static_cast<std::ptrdiff_t>(i));
            // The grown rectangle may now reach entries already passed over, so the search
            // restarts. With x ranges 0-10 and 15-25 in the list, adding 8-16 first becomes 0-16,
            // then meets the second and ends as 0-25.
            i = 0;
        } else {
            ++i;
        }
    }
    dirty.push_back(r);
    constexpr std::size_t kMostRects = 12;
    // The thirteenth separate rectangle collapses the list into one box, which bounds how often
    // Draw has to walk the whole operation list.
    if (dirty.size() > kMostRects) {
        SDL_Rect all = dirty.front();
        for (const SDL_Rect& d : dirty) all = Union(all, d);
        dirty.assign(1, all);
    }
}

}  // namespace

// The texture pointer is deliberately not compared, because it means nothing outside its own
// frame; the serial stands for it. Fields that a kind of drawing does not use keep their defaults,
// so they compare equal.
bool SceneRenderer::Op::operator==(const Op& o) const {
    return kind == o.kind && blend == o.blend && colour.r == o.colour.r && colour.g == o.colour.g &&
           colour.b == o.colour.b && colour.a == o.colour.a && flip == o.flip &&
           serial == o.serial && SameRect(src, o.src) && SameRect(dst, o.dst);
}

void SceneRenderer::FollowLanguage(const engine::Words& words) {
    if (words.language() == language_) return;
    language_ = words.language();
    if (fontFor_) {
        if (const std::string path = fontFor_(language_); !path.empty()) fonts_.Switch(path);
    }
    fonts_.SetLanguage(language_);
    cache_.Clear();
}

void SceneRenderer::Draw(engine::Engine& engine) {
    FollowLanguage(engine.words());
    screen_ = &engine.screen();
    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
    cache_.BeginFrame();

    // The whole output is drawn on: no bars, whatever its shape.
    canvas_ = {0, 0, outputWidth_, outputHeight_};

    // The frame's drawing is listed first, then issued: all of it, or, on an output that kept the
    // last picture, only where it changed.
    ops_.clear();
    DrawChildren(engine.sceneRoot(), false);
    DrawChildren(engine.persistentRoot(), false);

    // Kept from frame to frame, as the lists are: a frame allocates nothing for them.
    std::vector<SDL_Rect>& dirty = dirty_;
    dirty.clear();
    const bool whole = !keepsPixels_ || whole_ || !SameRect(canvas_, lastCanvas_) ||
                       outputWidth_ != lastOutputWidth_ || outputHeight_ != lastOutputHeight_ ||
                       !Changed(dirty);
    if (whole) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderSetClipRect(renderer_, &canvas_);
        for (const Op& op : ops_) Issue(op);
        repainted_.assign(1, SDL_Rect{0, 0, outputWidth_, outputHeight_});
    } else {
        // Each changed rectangle is painted afresh from black: every drawing that reaches into it,
        // in order, clipped to it. Outside them the last picture stands, and is this one.
        for (const SDL_Rect& r : dirty) {
            SDL_RenderSetClipRect(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderFillRect(renderer_, &r);
            for (const Op& op : ops_) {
                if (Overlaps(op.dst, r)) Issue(op);
            }
        }
        repainted_.swap(dirty);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    lastOps_.swap(ops_);
    lastCanvas_ = canvas_;
    lastOutputWidth_ = outputWidth_;
    lastOutputHeight_ = outputHeight_;
    whole_ = false;
}

// Fills dirty with disjoint rectangles inside the canvas and tells whether repainting just those
// is worthwhile.
bool SceneRenderer::Changed(std::vector<SDL_Rect>& dirty) const {
    // Both lists walked in step: equal drawings pair off, in order; a drawing that pairs with none
    // marks its rectangle, in the last frame or in this one. Outside the marks the same drawings
    // reach every pixel in the same order, so the pixel is as it was. A few drawings added or gone
    // are looked past, so the rest still pair off.
    constexpr std::size_t kLookAhead = 24;
    // A drawing entirely outside the canvas marks nothing, since it changed no visible pixel.
    auto mark = [&](const Op& op) {
        SDL_Rect r;
        if (SDL_IntersectRect(&op.dst, &canvas_, &r)) AddDirty(dirty, r);
    };
    const std::vector<Op>& was = lastOps_;
    const std::vector<Op>& is = ops_;
    std::size_t i = 0, j = 0;
    while (i < was.size() || j < is.size()) {
        if (i < was.size() && j < is.size() && was[i] == is[j]) {
            ++i, ++j;
            continue;
        }
        // Looks for the nearest match in either direction. With A B C before and A X B C now, the
        // mismatch at B against X finds B one step ahead in the new list, so only X is marked and
        // B and C pair off again.
        std::size_t added = 0, gone = 0;
        for (std::size_t d = 1; d <= kLookAhead && !added && !gone; ++d) {
            if (i < was.size() && j + d < is.size() && was[i] == is[j + d]) added = d;
            if (!added && i + d < was.size() && j < is.size() && was[i + d] == is[j]) gone = d;
        }
        if (added) {
            for (; added > 0; --added) mark(is[j++]);
        } else if (gone) {
            for (; gone > 0; --gone) mark(was[i++]);
        } else {
            // No match nearby, so both are marked. A picture that moved has the same serial but
            // another dst, and this marks the place it left as well as the place it went to. At
            // least one index advances, so the loop ends.
            if (i < was.size()) mark(was[i++]);
            if (j < is.size()) mark(is[j++]);
        }
    }
    // A scaled or mirrored copy is only known to give the same pixels as a whole repaint when it is
    // drawn whole: a rectangle that cuts into one grows to take all of it in.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Op& op : is) {
            // Fills and unscaled, unmirrored copies can be cut anywhere, as each output pixel
            // comes from exactly one source pixel.
            const bool plain =
                op.kind != Op::Kind::CopyFlipped &&
                (op.kind == Op::Kind::Fill || (op.src.w == op.dst.w && op.src.h == op.dst.h));
            if (plain) continue;
            SDL_Rect whole;
            if (!SDL_IntersectRect(&op.dst, &canvas_, &whole)) continue;
            for (const SDL_Rect& r : dirty) {
                SDL_Rect both;
                if (SDL_IntersectRect(&r, &whole, &both) && !SameRect(both, whole)) {
                    AddDirty(dirty, whole);
                    grew = true;
                    // AddDirty has changed the vector being iterated, so this loop must not
                    // continue; the outer pass looks at the new list.
                    break;
                }
            }
        }
    }
    // Past half the canvas a whole repaint costs about as much and is simpler.
    long area = 0;
    // The rectangles do not overlap, so the sum counts no pixel twice. For a 1920×1080 canvas of
    // 2,073,600 pixels, up to 1,036,800 dirty ones are repainted in part.
    for (const SDL_Rect& r : dirty) area += static_cast<long>(r.w) * r.h;
    return area * 2 <= static_cast<long>(canvas_.w) * canvas_.h;
}

// Blend mode and alpha are state held by the renderer or the texture, so they are set before each
// call. One texture can appear in neighbouring operations with different modes, as when Blit
// splits it into core and rim.
void SceneRenderer::Issue(const Op& op) {
    switch (op.kind) {
        case Op::Kind::Fill:
            SDL_SetRenderDrawBlendMode(renderer_, op.blend);
            SDL_SetRenderDrawColor(renderer_, op.colour.r, op.colour.g, op.colour.b, op.colour.a);
            SDL_RenderFillRect(renderer_, &op.dst);
            return;
        case Op::Kind::Copy:
            SDL_SetTextureAlphaMod(op.texture, op.colour.a);
            SDL_SetTextureBlendMode(op.texture, op.blend);
            SDL_RenderCopy(renderer_, op.texture, &op.src, &op.dst);
            return;
        case Op::Kind::CopyFlipped:
            SDL_SetTextureAlphaMod(op.texture, op.colour.a);
            SDL_SetTextureBlendMode(op.texture, op.blend);
            SDL_RenderCopyEx(renderer_, op.texture, &op.src, &op.dst, 0.0, nullptr,
                             static_cast<SDL_RendererFlip>(op.flip));
            return;
    }
}

namespace {

// The FNV-1a step, one byte at a time: xor, then multiply. The result depends on the order of the
// bytes, so the order of the calls is part of the digest.
void MixInto(std::uint64_t& h, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
}

// Hashes the value's raw bytes, so it suits only types without padding, whose equal values have
// equal bytes. A pointer is hashed as an address, not by what it points to.
template <typename T>
void MixInto(std::uint64_t& h, const T& value) {
    MixInto(h, &value, sizeof value);
}

}  // namespace

// Sets screen_ itself because ToPixels needs it, so it can be called before any Draw. The roots
// are visited in drawing order.
std::uint64_t SceneRenderer::Fingerprint(engine::Engine& engine) {
    screen_ = &engine.screen();
    std::uint64_t h = 1469598103934665603ull;
    MixInto(h, screen_->width());
    MixInto(h, screen_->height());
    for (const Node* root : {&engine.sceneRoot(), &engine.persistentRoot()})
        Digest(*root, false, h);
    return h;
}

// Must be kept in step with DrawNode: a property that affects the picture has to be mixed in here
// to be noticed. It does not test visibility, so a node moving off screen changes the digest
// although the picture stays the same.
void SceneRenderer::Digest(const Node& node, bool greyed, std::uint64_t& h) const {
    for (const auto& child : node.children()) {
        if (!child->activeInHierarchy()) continue;
        bool drawn = false;
        // A copy for this child, so a disabled button greys its own subtree but not the siblings
        // after it.
        bool childGreyed = greyed;
        for (const auto& component : child->components()) {
            const engine::Component* c = component.get();
            if (auto* image = dynamic_cast<const engine::Image*>(c)) {
                drawn = true;
                MixInto(h, image->sprite().get());
                MixInto(h, image->color());
                MixInto(h, image->fillAmount());
                MixInto(h, image->fillMethod());
            } else if (auto* text = dynamic_cast<const engine::Text*>(c)) {
                drawn = true;
                MixInto(h, text->text().data(), text->text().size());
                MixInto(h, text->fontSize());
                MixInto(h, text->color());
                MixInto(h, text->align());
            } else if (auto* slider = dynamic_cast<const engine::Slider*>(c)) {
                drawn = true;
                MixInto(h, slider->value());
                MixInto(h, slider->minValue());
                MixInto(h, slider->maxValue());
                MixInto(h, slider->interactable());
            } else if (auto* button = dynamic_cast<const engine::Button*>(c)) {
                if (!button->clickable()) childGreyed = true;
            }
        }
        if (drawn) {
            MixInto(h, child.get());
            const PixelRect r = ToPixels(*child);
            MixInto(h, r.x);
            MixInto(h, r.y);
            MixInto(h, r.w);
            MixInto(h, r.h);
            MixInto(h, r.flipX);
            MixInto(h, r.flipY);
            // The rectangle alone is not enough: font size and the detail scale of sprites are
            // derived from the node's scale.
            MixInto(h, child->lossyScale());
            MixInto(h, childGreyed);
        }
        Digest(*child, childGreyed, h);
    }
}

void SceneRenderer::DrawChildren(const Node& node, bool greyed) {
    for (const auto& child : node.children()) {
        if (child->activeInHierarchy()) DrawNode(*child, greyed);
    }
}

void SceneRenderer::DrawNode(const Node& node, bool greyed) {
    const engine::Image* image = nullptr;
    const engine::Text* text = nullptr;
    const engine::Slider* slider = nullptr;
    for (const auto& component : node.components()) {
        engine::Component* c = component.get();
        if (!image && (image = dynamic_cast<const engine::Image*>(c))) continue;
        if (!text && (text = dynamic_cast<const engine::Text*>(c))) continue;
        if (!slider && (slider = dynamic_cast<const engine::Slider*>(c))) continue;
        // A button that cannot be pressed greys itself and everything drawn on it.
        if (auto* button = dynamic_cast<const engine::Button*>(c); button && !button->clickable())
            greyed = true;
    }

    if (image || text || slider) {
        const PixelRect rect = ToPixels(node);
        if (Visible(rect)) {
            const engine::Vec3 s = node.lossyScale();
            const float scale = screen_->scaleFactor();
            // A node that a clip scales (a pulse, a pop) is drawn from its picture at rest, scaled:
            // no new picture is made for each frame of the clip.
            const float sx = std::fabs(s.x), sy = std::fabs(s.y);
            const bool scaled = std::fabs(sx - 1.0f) > 1e-3f || std::fabs(sy - 1.0f) > 1e-3f;
            const bool flat = sx <= 1e-3f || sy <= 1e-3f;  // scaled to nothing: not drawn
            if (image && !flat) {
                // A picture over the whole canvas reaches the screen's edges.
                bool reach = false;
                if (!scaled && !rect.flipX && !rect.flipY && image->fillAmount() >= 1.0f) {
                    const engine::Rect world = node.WorldRect();
                    const engine::Rect all = screen_->Reach(world);
                    reach = all.size.x > world.size.x || all.size.y > world.size.y;
                }
                DrawImage(*image, rect, scale, greyed, scaled ? sx : 1.0f, scaled ? sy : 1.0f,
                          reach);
            }
            if (slider) DrawSlider(*slider, rect, greyed, image != nullptr);
            if (text && !flat)
                DrawText(*text, rect, scale, greyed, scaled ? sx : 1.0f, scaled ? sy : 1.0f);
        }
    }
    DrawChildren(node, greyed);
}

SceneRenderer::PixelRect SceneRenderer::ToPixels(const Node& node) const {
    const engine::Rect r = node.WorldRect();
    const engine::Vec2 half = r.size * 0.5f;
    const engine::Vec2 lo = screen_->WorldToScreen(r.center - half);
    const engine::Vec2 hi = screen_->WorldToScreen(r.center + half);
    // Rounding the edges (not the size) keeps neighbouring rectangles seamless.
    PixelRect p;
    p.x = Round(lo.x);
    p.w = Round(hi.x) - p.x;
    p.y = screen_->height() - Round(hi.y);
    p.h = screen_->height() - Round(lo.y) - p.y;
    p.fw = std::fabs(hi.x - lo.x);
    p.fh = std::fabs(hi.y - lo.y);
    const engine::Vec3 s = node.lossyScale();
    p.flipX = s.x < 0.0f;
    p.flipY = s.y < 0.0f;
    return p;
}

bool SceneRenderer::Visible(const PixelRect& r) const {
    return r.x < canvas_.x + canvas_.w && r.y < canvas_.y + canvas_.h && r.x + r.w > canvas_.x &&
           r.y + r.h > canvas_.y;
}

// Only records operations; nothing is drawn until they are issued. src is in texture pixels and
// dst in output pixels, and a difference in size means a scaled copy.
void SceneRenderer::Blit(const CachedTexture& texture, Uint8 alpha, SDL_Rect src, SDL_Rect dst,
                         bool flipX, bool flipY) {
    if (alpha == 0 || src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
    // Colours are in the texture; only a fade modulates the copy. An opaque copy skips blending
    // altogether, which the software renderer does much faster.
    auto copy = [&](SDL_Texture* t, std::uint64_t serial, SDL_BlendMode blend, SDL_Rect from,
                    SDL_Rect to) {
        Op op;
        op.kind = Op::Kind::Copy;
        op.blend = blend;
        op.colour.a = alpha;
        op.texture = t;
        op.serial = serial;
        op.src = from;
        op.dst = to;
        ops_.push_back(op);
    };
    const SDL_Rect& core = texture.core;
    const bool faded = alpha != 255;
    // Splitting needs an unscaled, unmirrored copy, so that each piece lands at a plain offset. A
    // faded copy also needs the separate core texture.
    const bool split = !texture.opaque && core.w > 0 && (!faded || texture.solidCore) && !flipX &&
                       !flipY && src.w == dst.w && src.h == dst.h;
    if (split) {
        // The opaque core is copied (or, faded, blended without an alpha channel); only the rim
        // around it is blended pixel by pixel.
        const int w = texture.width, h = texture.height;
        // The core, then the bands above, below, left and right of it. For a 100×60 texture with a
        // core of 80×40 at (10, 10) these are 3200 + 1000 + 1000 + 400 + 400 = 6000 pixels: the
        // whole texture, with none blended twice.
        const SDL_Rect pieces[5] = {core,
                                    {0, 0, w, core.y},
                                    {0, core.y + core.h, w, h - core.y - core.h},
                                    {0, core.y, core.x, core.h},
                                    {core.x + core.w, core.y, w - core.x - core.w, core.h}};
        for (int i = 0; i < 5; ++i) {
            SDL_Rect part;
            // A partly filled image uses only part of the texture, so pieces are cut to src; empty
            // ones drop out here.
            if (!SDL_IntersectRect(&pieces[i], &src, &part)) continue;
            const SDL_Rect to{dst.x + part.x - src.x, dst.y + part.y - src.y, part.w, part.h};
            if (i == 0 && faded) {
                // The core texture starts at the core's own corner, so the offset within the full
                // texture is taken off.
                const SDL_Rect inCore{part.x - core.x, part.y - core.y, part.w, part.h};
                // Full textures get even serials and cores odd ones, so the two never compare
                // equal: serial 7 gives 14 and 15.
                copy(texture.solidCore, texture.serial * 2 + 1, SDL_BLENDMODE_BLEND, inCore, to);
                continue;
            }
            copy(texture.texture, texture.serial * 2,
                 i == 0 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND, part, to);
        }
        return;
    }
    const SDL_BlendMode blend = texture.opaque && !faded ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    copy(texture.texture, texture.serial * 2, blend, src, dst);
    if (flipX || flipY) {
        ops_.back().kind = Op::Kind::CopyFlipped;
        ops_.back().flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    }
}

void SceneRenderer::DrawImage(const engine::Image& image, const PixelRect& placed,
                              float pixelsPerUnit, bool greyed, float sx, float sy, bool reach) {
    // The picture is made at the node's size at rest, and copied scaled; a node at rest is drawn
    // at that size from its rounded corner, so a moving one keeps one picture.
    const int restW = std::max(1, Round(placed.fw / sx)),
              restH = std::max(1, Round(placed.fh / sy));
    PixelRect rect = placed;
    if (sx == 1.0f && sy == 1.0f) rect.w = restW, rect.h = restH;
    if (rect.w <= 0 || rect.h <= 0) return;
    const Color colour = image.color();
    const float fill = image.fillAmount();
    const bool horizontal = image.fillMethod() == engine::FillMethod::Horizontal;
    // The part that is filled, on screen: from the left or from the bottom.
    SDL_Rect dst{rect.x, rect.y, rect.w, rect.h};
    if (horizontal) {
        dst.w = Round(rect.w * fill);
    } else {
        dst.h = Round(rect.h * fill);
        dst.y = rect.y + rect.h - dst.h;
    }
    if (dst.w <= 0 || dst.h <= 0) return;

    if (!image.sprite()) {
        // One colour: the same over the whole screen.
        if (reach) dst = {0, 0, outputWidth_, outputHeight_};
        const SDL_Color c = paint::ToSdl(greyed ? paint::Greyed(colour) : colour);
        if (c.a == 0) return;
        if (c.a == 255) {
            Op op;
            op.kind = Op::Kind::Fill;
            op.blend = SDL_BLENDMODE_NONE;
            op.colour = c;
            op.dst = dst;
            ops_.push_back(op);
            return;
        }
        // A see-through rectangle (a dimmed backdrop) fades a solid picture: much faster in
        // software than blending a filled rectangle.
        if (const CachedTexture* solid = cache_.Solid(dst.w, dst.h, Rgb(paint::ToColor(c)))) {
            Blit(*solid, c.a, {0, 0, dst.w, dst.h}, dst);
        }
        return;
    }

    RasterRequest request;
    request.width = std::min(restW, TextureCache::kMaxSide);
    request.height = std::min(restH, TextureCache::kMaxSide);
    request.pixelsPerUnit = pixelsPerUnit * request.width / restW;
    request.greyed = greyed;
    request.tint = Rgb(colour);
    const CachedTexture* texture = cache_.Sprite(image.sprite(), request);
    if (!texture) return;

    SDL_Rect src{0, 0, texture->width, texture->height};
    if (horizontal) {
        src.w = Round(texture->width * fill);
        // Mirrored art is mirrored on screen, so the filled part comes from the other end of it.
        if (rect.flipX) src.x = texture->width - src.w;
    } else {
        src.h = Round(texture->height * fill);
        if (!rect.flipY) src.y = texture->height - src.h;
    }
    Blit(*texture, paint::ToByte(colour.a), src, dst, rect.flipX, rect.flipY);
    if (reach) ReachEdges(*texture, dst, paint::ToByte(colour.a));
}

void SceneRenderer::ReachEdges(const CachedTexture& texture, const SDL_Rect& inside, Uint8 alpha) {
    const int x0 = inside.x, x1 = inside.x + inside.w, y0 = inside.y, y1 = inside.y + inside.h;
    const int left = std::max(0, x0), right = std::max(0, outputWidth_ - x1);
    const int above = std::max(0, y0), below = std::max(0, outputHeight_ - y1);
    if (alpha == 0 || left + right + above + below == 0) return;
    const int tw = texture.width, th = texture.height;
    // Beyond each edge, the picture's outermost row or column of pixels stretched out to the
    // screen's edge: bands of wall and floor go on, a plain colour stays plain.
    const SDL_BlendMode blend =
        texture.opaque && alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    auto stretch = [&](SDL_Rect from, SDL_Rect to) {
        if (to.w <= 0 || to.h <= 0) return;
        Op op;
        op.kind = Op::Kind::Copy;
        op.blend = blend;
        op.colour.a = alpha;
        op.texture = texture.texture;
        op.serial = texture.serial * 2;
        op.src = from;
        op.dst = to;
        ops_.push_back(op);
    };
    stretch({0, 0, 1, th}, {0, y0, left, inside.h});
    stretch({tw - 1, 0, 1, th}, {x1, y0, right, inside.h});
    stretch({0, 0, tw, 1}, {x0, 0, inside.w, above});
    stretch({0, th - 1, tw, 1}, {x0, y1, inside.w, below});
    stretch({0, 0, 1, 1}, {0, 0, left, above});
    stretch({tw - 1, 0, 1, 1}, {x1, 0, right, above});
    stretch({0, th - 1, 1, 1}, {0, y1, left, below});
    stretch({tw - 1, th - 1, 1, 1}, {x1, y1, right, below});
}

void SceneRenderer::DrawSlider(const engine::Slider& slider, const PixelRect& rect, bool greyed,
                               bool hasImage) {
    if (rect.w <= 0 || rect.h <= 0) return;
    const float scale = screen_->scaleFactor();
    RasterRequest request{rect.w, rect.h, scale, greyed};
    const SDL_Rect whole{rect.x, rect.y, rect.w, rect.h};
    // An image on the slider's node is its background; otherwise the slider draws its own track.
    if (!hasImage) {
        if (const CachedTexture* track = cache_.Sprite(SliderTrack(), request)) {
            Blit(*track, 255, {0, 0, track->width, track->height}, whole);
        }
    }
    // The clamp keeps the cuts below inside the texture and the handle's centre within the track.
    const float n = std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    const bool horizontal = slider.direction() == engine::SliderDirection::LeftToRight;
    if (const CachedTexture* fill = cache_.Sprite(SliderFill(), request)) {
        SDL_Rect src{0, 0, fill->width, fill->height};
        SDL_Rect dst = whole;
        if (horizontal) {
            // The full-length fill is cut, not squeezed, so its rounded starting end keeps its
            // shape at every value. At zero Blit records nothing, but the handle is still drawn.
            src.w = dst.w = Round(rect.w * n);
        } else {
            src.h = dst.h = Round(rect.h * n);
            src.y = fill->height - src.h;
            dst.y = rect.y + rect.h - dst.h;
        }
        Blit(*fill, 255, src, dst);
    }
    // The handle is half as large again as the track is thick and is centred on the end of the
    // fill. A track at x 100, 400 wide and 20 high, at half value gives d 30, cx 300 and a left
    // edge of 285. At either end, half the handle extends past the track.
    const int d = Round((horizontal ? rect.h : rect.w) * 1.5f);
    if (d <= 0) return;
    const int cx = horizontal ? rect.x + Round(rect.w * n) : rect.x + rect.w / 2;
    const int cy = horizontal ? rect.y + rect.h / 2 : rect.y + rect.h - Round(rect.h * n);
    if (const CachedTexture* handle = cache_.Sprite(SliderHandle(), {d, d, scale, greyed})) {
        Blit(*handle, 255, {0, 0, d, d}, {cx - d / 2, cy - d / 2, d, d});
    }
}

void SceneRenderer::DrawText(const engine::Text& text, const PixelRect& rect, float scale,
                             bool greyed, float sx, float sy) {
    if (text.text().empty()) return;
    // The words are set at the node's size at rest, and copied scaled.
    const int px = Round(text.fontSize() * scale);
    if (px < FontLibrary::kMinPx) return;
    const Color colour = greyed ? paint::Greyed(text.color()) : text.color();
    const Uint8 alpha = paint::ToByte(colour.a);
    if (alpha == 0) return;
    // Text wraps inside its rectangle, kTextPad of the width in from each side, so the words of
    // a paragraph never run to its edges; a rectangle narrower than a letter does not wrap.
    const int restW = Round(rect.fw / sx);
    const int pad = Round(restW * kTextPad);
    const int inner = restW - 2 * pad;
    const int wrap = inner >= px ? inner : 0;
    // Words too long for the box (another language's) are set smaller to fit it.
    const int restH = Round(rect.fh / sy);
    const CachedTexture* texture = cache_.Text(text.text(), std::min(px, FontLibrary::kMaxPx), wrap,
                                               text.align(), Rgb(colour), restH);
    if (!texture) return;
    const int w = Round(texture->width * sx), h = Round(texture->height * sy);
    const int scaledPad = Round(pad * sx);
    int x = rect.x + (rect.w - w) / 2;
    if (text.align() == engine::TextAlign::Left) x = rect.x + scaledPad;
    if (text.align() == engine::TextAlign::Right) x = rect.x + rect.w - scaledPad - w;
    const int y = rect.y + (rect.h - h) / 2;
    Blit(*texture, alpha, {0, 0, texture->width, texture->height}, {x, y, w, h});
}

// The size follows the output height stored by the last Draw: 1080 gives 27 pixels with a padding
// of 9. Call it after Draw, which would otherwise paint over it and which leaves the clip
// rectangle unset.
void SceneRenderer::DrawOverlay(std::string_view text) {
    const int px = std::max(12, outputHeight_ / 40);
    const CachedTexture* texture = cache_.Text(text, px, 0, engine::TextAlign::Left, 0xffff99);
    if (!texture) return;
    const int pad = px / 3;
    const SDL_Rect back{0, 0, texture->width + 2 * pad, texture->height + 2 * pad};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 160);
    SDL_RenderFillRect(renderer_, &back);
    // Drawn at once, over the frame and perhaps its black bars: the next frame repaints whole.
    ops_.clear();
    // Blit only records, so the list is borrowed for this one text and issued at once, after the
    // backdrop.
    Blit(*texture, 255, {0, 0, texture->width, texture->height},
         {pad, pad, texture->width, texture->height});
    for (const Op& op : ops_) Issue(op);
    ops_.clear();
    whole_ = true;
}

}  // namespace frontend
