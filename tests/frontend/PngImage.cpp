/*
 * Loads a picture file into memory as four bytes per pixel and lets tests read or count its pixels
 * by canvas position. Canvas points and rectangles go through PixelOf, which gives an
 * engine::Screen the picture's own size and turns the result into columns and top-down rows. The
 * counting methods share CountIn and differ only in the test they hand it, with Near as their one
 * measure of equal colours.
 */
#include "PngImage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "platform/engine/Screen.h"

namespace frontend_test {

PngImage PngImage::Load(const std::string& path) {
    PngImage image;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &image.width_, &image.height_, &channels, 4);
    // A failed load leaves the pixels empty, which is what loaded() reports.
    if (!data) return image;
    image.pixels_.assign(data, data + static_cast<std::size_t>(image.width_) * image.height_ * 4);
    stbi_image_free(data);
    return image;
}

Rgba PngImage::At(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void PngImage::PixelOf(engine::Vec2 world, int& x, int& y) const {
    engine::Screen screen;
    screen.SetSize(width_, height_);
    const engine::Vec2 s = screen.WorldToScreen(world);
    x = static_cast<int>(std::floor(s.x));
    // Screen y grows upwards and rows count downwards: in a picture 540 high, a screen y of 0.5
    // gives row 539, the last.
    y = height_ - 1 - static_cast<int>(std::floor(s.y));
}

Rgba PngImage::AtWorld(engine::Vec2 world) const {
    int x = 0, y = 0;
    PixelOf(world, x, y);
    return At(x, y);
}

template <typename Test>
int PngImage::CountIn(engine::Rect world, Test test) const {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // World y grows upwards, so the lower corner gives the bottom row y1 and the upper corner the
    // top row y0.
    PixelOf(world.center - world.size * 0.5f, x0, y1);
    PixelOf(world.center + world.size * 0.5f, x1, y0);
    int count = 0;
    for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y) {
        for (int x = std::max(0, x0); x <= std::min(width_ - 1, x1); ++x) {
            if (test(x, y)) ++count;
        }
    }
    return count;
}

int PngImage::CountNear(engine::Rect world, Rgba colour, int tolerance) const {
    return CountIn(world, [&](int x, int y) { return Near(At(x, y), colour, tolerance); });
}

int PngImage::CountDifferent(const PngImage& other, engine::Rect world, int tolerance) const {
    // Sizes that differ give -1, so 0 still means that nothing differed beyond the tolerance.
    if (other.width_ != width_ || other.height_ != height_) return -1;
    return CountIn(world, [&](int x, int y) { return !Near(At(x, y), other.At(x, y), tolerance); });
}

// Alpha takes no part in the comparison.
bool Near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string ToString(Rgba c) { return fmt::format("({}, {}, {}, {})", c.r, c.g, c.b, c.a); }

Rgba FromColor(engine::Color c) {
    auto byte = [](float v) {
        // Rounds to the nearest step: 0.5 gives 127.5 and so 128.
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

std::string ScreenshotPath(const std::string& fileName) {
    // Outside ctest, next to the test program, which is in the build tree too.
    const char* bin = std::getenv("PC_BINARY_DIR");
    std::error_code ec;
    const std::filesystem::path base =
        bin && *bin ? std::filesystem::path(bin)
                    : std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    const std::filesystem::path dir = base / "frontend-screenshots";
    std::filesystem::create_directories(dir);
    return (dir / fileName).string();
}

}  // namespace frontend_test
