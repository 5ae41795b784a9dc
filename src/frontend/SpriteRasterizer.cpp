/*
 * Turns a sprite's description into a block of ARGB pixels on the CPU. Rasterize clears the block,
 * then lays down the texture, the parts in their order and the label, each over what is already
 * there, and only then applies tint and grey and looks for the opaque core. Every part becomes a
 * function giving the signed distance from a pixel centre to its edge, and Cover turns that
 * distance into coverage, which makes the edges smooth. Sprite coordinates have y up and pixel
 * rows run down, so y is flipped wherever a position enters pixel space.
 */
#include "frontend/SpriteRasterizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frontend/FontLibrary.h"
#include "frontend/Paint.h"

namespace frontend {

using engine::Color;
using engine::Shape;
using engine::SpritePart;

namespace {

struct P {
    float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator*(P a, float s) { return {a.x * s, a.y * s}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
// With y pointing down, a positive result means b lies clockwise from a on screen: (1, 0) and (0,
// 1) give 1.
float Cross(P a, P b) { return a.x * b.y - a.y * b.x; }
float Len(P a) { return std::sqrt(Dot(a, a)); }

// Pixel-space bounds of a part, clamped to the texture.
struct Bounds {
    // x1 and y1 are exclusive. A shape wholly off the picture ends up with a start at or past its
    // end, so the loops over it do nothing.
    int x0, y0, x1, y1;
};

// One pixel is added on each side because Cover also paints pixels whose centres lie up to half a
// pixel outside the edge. A shape from 2.3 to 7.2 gives x0 = 1 and x1 = 9, that is pixels 1 to 8.
Bounds Around(float minX, float minY, float maxX, float maxY, int w, int h) {
    return {std::max(0, static_cast<int>(std::floor(minX)) - 1),
            std::max(0, static_cast<int>(std::floor(minY)) - 1),
            std::min(w, static_cast<int>(std::ceil(maxX)) + 1),
            std::min(h, static_cast<int>(std::ceil(maxY)) + 1)};
}

// Rotation by `degrees` counter-clockwise as seen on screen, in pixel space where y points down.
P Rotate(P v, float degrees) {
    // The signs of the sine terms are swapped against the textbook form because y points down: 90
    // degrees takes (1, 0) to (0, -1), which is up on screen.
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

// Signed distance to a box centred on the origin. The box is first shrunk by the radius, the
// distance to that inner box is taken, and the radius is subtracted again, which rounds the
// corners. With half sizes 10 and 6 and radius 3, the point (10, 0) gives qx = 3 and qy = -3, so 3
// + 0 - 3 = 0: on the edge.
float BoxDistance(P p, P half, float radius) {
    const float qx = std::fabs(p.x) - half.x + radius;
    const float qy = std::fabs(p.y) - half.y + radius;
    // Off a corner only one side counts, and hypot of it and zero is that side itself.
    const float outside = qx > 0.0f && qy > 0.0f ? std::hypot(qx, qy) : std::max({qx, qy, 0.0f});
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// A close approximation of the distance to an ellipse: the implicit function over its gradient.
float EllipseDistance(P p, P r) {
    // k0 is 1 on the edge, below 1 inside and above 1 outside. Both radii must be above zero,
    // since they are divisors. For radii 10 and 5 the point (12, 0) gives k0 = 1.2 and k1 = 0.12,
    // hence 1.2 * 0.2 / 0.12 = 2 pixels outside.
    const float k0 = std::hypot(p.x / r.x, p.y / r.y);
    const float k1 = std::hypot(p.x / (r.x * r.x), p.y / (r.y * r.y));
    // At the very centre the gradient vanishes and the quotient would be 0 / 0; the nearest edge
    // there is the shorter radius away.
    if (k1 <= 0.0f) return -std::min(r.x, r.y);
    return k0 * (k0 - 1.0f) / k1;
}

// Projects p on the segment and clamps the foot to its ends, so beyond an end the distance is to
// that end point. A segment of zero length is treated as the point a.
float SegmentDistance(P p, P a, P b) {
    const P pa = p - a, ba = b - a;
    const float len2 = Dot(ba, ba);
    const float t = len2 > 0.0f ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return Len(pa - ba * t);
}

float TriangleDistance(P p, const P (&v)[3]) {
    // The sign of the area makes the inside test below work for corners given in either turning
    // direction.
    const float s = Cross(v[1] - v[0], v[2] - v[0]) >= 0.0f ? 1.0f : -1.0f;
    float best = 1e30f;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const P a = v[i], b = v[(i + 1) % 3];
        best = std::min(best, SegmentDistance(p, a, b));
        // The point is inside when it lies on the inner side of all three edges; one edge with the
        // wrong sign is enough to put it outside.
        if (s * Cross(b - a, p - a) < 0.0f) inside = false;
    }
    return inside ? -best : best;
}

// Composites fill and outline of one shape over the pixels, `distance(x, y)` being the signed
// distance in pixels (negative inside). The outline lies inside the shape's edge, so art keeps its
// size.
template <typename Distance>
void Cover(std::vector<std::uint32_t>& pixels, int width, Bounds b, Distance distance, Color fill,
           Color outline, float outlinePx) {
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = b.x0; x < b.x1; ++x) {
            // Sampled at the pixel's centre, hence the half. From half a pixel outside onwards the
            // coverage is zero and the pixel is left alone.
            const float d = distance(x + 0.5f, y + 0.5f);
            if (d >= 0.5f) continue;
            // Coverage falls in a straight line across one pixel around the edge: 1 at d = -0.5,
            // 0.5 at d = 0 and 0 at d = 0.5.
            const float inside = std::clamp(0.5f - d, 0.0f, 1.0f);
            // Coverage of the same shape shrunk by the outline's width; the outline gets the
            // difference between the two. With a 2 pixel outline, d = -2 gives inside = 1 and
            // inner = 0.5, so fill and outline share that pixel equally and no gap shows between
            // them.
            const float inner =
                outlinePx > 0.0f ? std::clamp(0.5f - (d + outlinePx), 0.0f, 1.0f) : inside;
            const float fa = fill.a * inner;
            const float oa = outline.a * (inside - inner);
            const float sa = fa + oa;
            if (sa <= 0.0f) continue;
            // From here the source colour is weighted by its alpha, so it must not be multiplied
            // by sa again below.
            const float sr = fill.r * fa + outline.r * oa;
            const float sg = fill.g * fa + outline.g * oa;
            const float sb = fill.b * fa + outline.b * oa;
            const std::uint32_t dst = row[x];
            const float da = (dst >> 24) / 255.0f;
            // Source over destination for straight alpha: the sum of the weighted colours is
            // divided by the resulting alpha. A source alpha of 0.5 over 0.5 keeps 0.25 of the old
            // pixel and gives 0.75. The division cannot be by zero, as sa is above zero here.
            const float keep = da * (1.0f - sa);
            const float oa2 = sa + keep;
            const float inv = 1.0f / oa2;
            row[x] = paint::PackArgb((sr + ((dst >> 16) & 0xff) / 255.0f * keep) * inv,
                                     (sg + ((dst >> 8) & 0xff) / 255.0f * keep) * inv,
                                     (sb + (dst & 0xff) / 255.0f * keep) * inv, oa2);
        }
    }
}

// The rectangle must lie inside the picture, as nothing is clipped here.
bool AllOpaque(const std::vector<std::uint32_t>& pixels, int width, const OpaqueCore& c) {
    for (int y = c.y; y < c.y + c.h; ++y) {
        const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = c.x; x < c.x + c.w; ++x) {
            if ((row[x] >> 24) != 0xff) return false;
        }
    }
    return true;
}

// The opaque cross through the centre, shrunk about the centre until all of it is opaque: close to
// the largest such rectangle for the rounded, mostly convex shapes of the art.
OpaqueCore FindOpaqueCore(const std::vector<std::uint32_t>& pixels, int w, int h) {
    // Least area, in pixels, for a core to be reported. A picture smaller than this gets an empty
    // core even when it is opaque throughout.
    constexpr int kWorthIt = 32 * 32;
    if (w * h < kWorthIt) return {};
    const int cx = w / 2, cy = h / 2;
    auto opaque = [&](int x, int y) {
        return (pixels[static_cast<std::size_t>(y) * w + x] >> 24) == 0xff;
    };
    if (!opaque(cx, cy)) return {};
    // Walks from the centre along its row and its column until the first pixel that is not opaque.
    // All four ends are inclusive.
    int x0 = cx, x1 = cx, y0 = cy, y1 = cy;
    while (x0 > 0 && opaque(x0 - 1, cy)) --x0;
    while (x1 < w - 1 && opaque(x1 + 1, cy)) ++x1;
    while (y0 > 0 && opaque(cx, y0 - 1)) --y0;
    while (y1 < h - 1 && opaque(cx, y1 + 1)) ++y1;
    // Tries the full extent first, then a tenth less each time, down to three tenths. The ends are
    // inclusive, hence the + 1 in the sizes: cx = 50 with x0 = 10 and x1 = 90 at 7 tenths gives x
    // = 22 and w = 57, columns 22 to 78.
    for (int tenths = 10; tenths >= 3; --tenths) {
        OpaqueCore c;
        c.x = cx - (cx - x0) * tenths / 10;
        c.y = cy - (cy - y0) * tenths / 10;
        c.w = cx + (x1 - cx) * tenths / 10 - c.x + 1;
        c.h = cy + (y1 - cy) * tenths / 10 - c.y + 1;
        // Later candidates are never larger, so the search can end at the first one that is too
        // small.
        if (c.w * c.h < kWorthIt) return {};
        if (AllOpaque(pixels, w, c)) return c;
    }
    return {};
}

// The sprite's rectangle of its texture scaled into the pixels: each pixel averages the texels it
// covers (straight alpha, so colours are weighted by their alpha), which keeps a large picture
// shown small from shimmering.
void DrawTexture(const engine::Sprite& sprite, const RasterRequest& request,
                 std::vector<std::uint32_t>& pixels) {
    const engine::Texture& t = *sprite.texture;
    const engine::TextureRect& r = sprite.textureRect;
    if (!t.valid() || r.width <= 0.0f || r.height <= 0.0f) return;
    // Texels per pixel: above 1 the picture is shrunk, below 1 enlarged.
    const float sx = r.width / request.width, sy = r.height / request.height;
    // The rectangle is measured from the bottom; texture rows run from the top.
    const float top = t.height - (r.y + r.height);
    for (int y = 0; y < request.height; ++y) {
        // The end is kept at least one past the start, so an enlarged picture still reads one
        // texel per pixel. At 2.5 texels per pixel, pixel 1 spans 2.5 to 5 and reads texels 2, 3
        // and 4; a texel touched only in part counts in full.
        const int y0 = std::clamp(static_cast<int>(top + y * sy), 0, t.height - 1);
        const int y1 =
            std::clamp(static_cast<int>(std::ceil(top + (y + 1) * sy)), y0 + 1, t.height);
        for (int x = 0; x < request.width; ++x) {
            const int x0 = std::clamp(static_cast<int>(r.x + x * sx), 0, t.width - 1);
            const int x1 =
                std::clamp(static_cast<int>(std::ceil(r.x + (x + 1) * sx)), x0 + 1, t.width);
            float cr = 0, cg = 0, cb = 0, ca = 0;
            for (int ty = y0; ty < y1; ++ty) {
                const std::uint8_t* texel =
                    t.rgba.data() + (static_cast<std::size_t>(ty) * t.width + x0) * 4;
                for (int tx = x0; tx < x1; ++tx, texel += 4) {
                    const float a = texel[3];
                    cr += texel[0] * a;
                    cg += texel[1] * a;
                    cb += texel[2] * a;
                    ca += a;
                }
            }
            // Only transparent texels were met: the pixel stays clear, and the division by ca
            // below is avoided.
            if (ca <= 0.0f) continue;
            // Colour is divided by the summed alpha but alpha by the number of texels. One opaque
            // red and one transparent texel thus give pure red at half alpha, not a darkened red.
            const float n = static_cast<float>((y1 - y0) * (x1 - x0));
            pixels[static_cast<std::size_t>(y) * request.width + x] = paint::PackArgb(
                cr / ca / 255.0f, cg / ca / 255.0f, cb / ca / 255.0f, ca / n / 255.0f);
        }
    }
}

}  // namespace

// Width and height must be positive, as DrawTexture divides by them. The vector is resized and
// cleared here, so one buffer can serve many calls whatever it held before.
OpaqueCore SpriteRasterizer::Rasterize(const engine::Sprite& sprite, const RasterRequest& request,
                                       std::vector<std::uint32_t>& pixels) {
    pixels.assign(static_cast<std::size_t>(request.width) * request.height, 0u);
    if (sprite.texture) DrawTexture(sprite, request, pixels);
    for (const SpritePart& part : sprite.parts) DrawPart(part, request, pixels);
    if (!sprite.label.empty()) DrawLabel(sprite, request, pixels);
    const float tr = ((request.tint >> 16) & 0xff) / 255.0f,
                tg = ((request.tint >> 8) & 0xff) / 255.0f, tb = (request.tint & 0xff) / 255.0f;
    // White would change nothing, so it is skipped. Tint and grey come after the label and
    // therefore colour it too; tint scales red, green and blue and leaves alpha as it is.
    const bool tinted = (request.tint & 0xffffff) != 0xffffff;
    for (std::uint32_t& p : pixels) {
        if (tinted || request.greyed) {
            Color c{((p >> 16) & 0xff) / 255.0f * tr, ((p >> 8) & 0xff) / 255.0f * tg,
                    (p & 0xff) / 255.0f * tb, (p >> 24) / 255.0f};
            if (request.greyed) c = paint::Greyed(c);
            p = paint::PackArgb(c.r, c.g, c.b, c.a);
        }
    }
    return FindOpaqueCore(pixels, request.width, request.height);
}

// The condition must stay the one under which DrawPart gets an outline wider than zero; the
// texture cache relies on it to decide how closely two scales have to match.
bool SpriteRasterizer::UsesPixelsPerUnit(const engine::Sprite& sprite) {
    return std::any_of(sprite.parts.begin(), sprite.parts.end(), [](const SpritePart& part) {
        return part.outline.a > 0.0f && part.outlineWidth > 0.0f;
    });
}

void SpriteRasterizer::DrawPart(const SpritePart& part, const RasterRequest& request,
                                std::vector<std::uint32_t>& pixels) {
    const int w = request.width, h = request.height;
    // The sprite's unit square has y up; pixel rows go down.
    const P c{part.center.x * w, (1.0f - part.center.y) * h};
    // Sizes may be negative; only their magnitude counts.
    const P half{std::fabs(part.size.x) * w * 0.5f, std::fabs(part.size.y) * h * 0.5f};
    // An outline that is fully transparent gets no width. Otherwise Cover would hold the fill back
    // from the edge and leave an empty ring.
    const float outlinePx =
        part.outline.a > 0.0f ? std::max(0.0f, part.outlineWidth * request.pixelsPerUnit) : 0.0f;
    // Good for the shapes that ignore the rotation. The triangle and the line turn about the
    // centre, can leave this box, and work out bounds of their own.
    const Bounds box = Around(c.x - half.x, c.y - half.y, c.x + half.x, c.y + half.y, w, h);

    switch (part.shape) {
        case Shape::Rect:
            Cover(
                pixels, w, box,
                [&](float x, float y) {
                    return BoxDistance(P{x, y} - c, half, 0.0f);
                },
                part.fill, part.outline, outlinePx);
            break;
        case Shape::RoundedRect: {
            const float radius = 0.5f * std::min(half.x, half.y);  // a quarter of the shorter side
            Cover(
                pixels, w, box,
                [&](float x, float y) {
                    return BoxDistance(P{x, y} - c, half, radius);
                },
                part.fill, part.outline, outlinePx);
            break;
        }
        case Shape::Ellipse:
            // A flat ellipse would make EllipseDistance divide by zero.
            if (half.x <= 0.0f || half.y <= 0.0f) break;
            Cover(
                pixels, w, box,
                [&](float x, float y) {
                    return EllipseDistance(P{x, y} - c, half);
                },
                part.fill, part.outline, outlinePx);
            break;
        case Shape::Triangle: {
            // Pointing up in its box: apex at the top centre, base along the bottom.
            const P v[3] = {c + Rotate({0.0f, -half.y}, part.rotation),
                            c + Rotate({-half.x, half.y}, part.rotation),
                            c + Rotate({half.x, half.y}, part.rotation)};
            const Bounds tb = Around(
                std::min({v[0].x, v[1].x, v[2].x}), std::min({v[0].y, v[1].y, v[2].y}),
                std::max({v[0].x, v[1].x, v[2].x}), std::max({v[0].y, v[1].y, v[2].y}), w, h);
            Cover(
                pixels, w, tb,
                [&](float x, float y) {
                    return TriangleDistance(P{x, y}, v);
                },
                part.fill, part.outline, outlinePx);
            break;
        }
        case Shape::Line: {
            // A stroke across its box from left to right, as thick as the box is tall, with round
            // ends.
            const float thickness = std::max({half.y * 2.0f, outlinePx, 1.5f});
            const float r = thickness * 0.5f;
            // The ends are pulled in by the radius so that the round caps stop at the box's sides.
            // A box shorter than the stroke is thick shrinks to a single dot.
            const P along = Rotate({std::max(0.0f, half.x - r), 0.0f}, part.rotation);
            const P a = c - along, b = c + along;
            // A line has one colour: its fill, or the outline's when the fill is invisible. Cover
            // is therefore given no outline.
            const Color colour = part.fill.a > 0.0f ? part.fill : part.outline;
            const Bounds lb = Around(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r,
                                     std::max(a.x, b.x) + r, std::max(a.y, b.y) + r, w, h);
            Cover(
                pixels, w, lb,
                [&](float x, float y) {
                    return SegmentDistance(P{x, y}, a, b) - r;
                },
                colour, Color{0, 0, 0, 0}, 0.0f);
            break;
        }
    }
}

bool SpriteRasterizer::PlaceLabel(const engine::Sprite& sprite, const RasterRequest& request,
                                  LabelPlacement& placed) {
    // The label keeps a margin inside its box: at most kLabelRoom of its width, and 0.55 of its
    // height in font size.
    const float boxW = request.width * sprite.labelSize.x;
    const float boxH = request.height * sprite.labelSize.y;
    // A box 40 pixels high asks for a size of 22.
    int px = std::max(FontLibrary::kMinPx, static_cast<int>(boxH * 0.55f));
    int tw = 0, th = 0;
    if (!fonts_.Measure(sprite.label, px, tw, th)) return false;
    const float room = boxW * kLabelRoom;
    // Too wide: the size is scaled down in proportion, so 120 pixels of text at size 24 with room
    // for 80 becomes size 16. The text is measured again because widths do not follow the size
    // exactly. At the smallest font size it may still be wider than the room.
    if (tw > room && tw > 0) {
        px = std::max(FontLibrary::kMinPx, static_cast<int>(px * room / tw));
        if (!fonts_.Measure(sprite.label, px, tw, th)) return false;
    }
    // Pixel rows run from the top; the unit square's y from the bottom.
    const float cx = request.width * sprite.labelCenter.x;
    const float cy = request.height * (1.0f - sprite.labelCenter.y);
    // Written only once both measurements have succeeded, so a failed call leaves the caller's
    // placement untouched.
    placed.px = px;
    placed.x = static_cast<int>(std::lround(cx - tw * 0.5f));
    placed.y = static_cast<int>(std::lround(cy - th * 0.5f));
    placed.w = tw;
    placed.h = th;
    return true;
}

void SpriteRasterizer::DrawLabel(const engine::Sprite& sprite, const RasterRequest& request,
                                 std::vector<std::uint32_t>& pixels) {
    LabelPlacement placed;
    if (!PlaceLabel(sprite, request, placed)) return;
    // Rendered in white because only its alpha is read; the colour comes from labelColor below.
    SDL_Surface* text =
        fonts_.Render(sprite.label, placed.px, 0, TTF_WRAPPED_ALIGN_CENTER, {255, 255, 255, 255});
    if (!text) return;
    // The rendered surface may differ in size from the measured text; half the difference on each
    // side keeps it centred.
    const int ox = placed.x + (placed.w - text->w) / 2;
    const int oy = placed.y + (placed.h - text->h) / 2;
    const Color lc = sprite.labelColor;
    SDL_LockSurface(text);
    // Clips the label to the picture. With oy = -3 the first three rows of text are skipped, and
    // the loop ends at whichever bottom comes first.
    for (int y = std::max(0, -oy); y < text->h && oy + y < request.height; ++y) {
        // Rows are found through the pitch, which counts bytes and can be larger than the width
        // times four.
        const auto* src =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(text->pixels) +
                                                   static_cast<std::size_t>(y) * text->pitch);
        std::uint32_t* row = pixels.data() + static_cast<std::size_t>(oy + y) * request.width;
        for (int x = std::max(0, -ox); x < text->w && ox + x < request.width; ++x) {
            const float sa = (src[x] >> 24) / 255.0f * lc.a;
            if (sa <= 0.0f) continue;
            const std::uint32_t dst = row[ox + x];
            // The same blend as in Cover. The skip above for zero alpha also keeps outA above
            // zero.
            const float keep = (dst >> 24) / 255.0f * (1.0f - sa);
            const float outA = sa + keep;
            row[ox + x] = paint::PackArgb((lc.r * sa + ((dst >> 16) & 0xff) / 255.0f * keep) / outA,
                                          (lc.g * sa + ((dst >> 8) & 0xff) / 255.0f * keep) / outA,
                                          (lc.b * sa + (dst & 0xff) / 255.0f * keep) / outA, outA);
        }
    }
    SDL_UnlockSurface(text);
    SDL_FreeSurface(text);
}

}  // namespace frontend
