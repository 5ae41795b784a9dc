#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace frontend_test {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

// A PNG read back for checking pixels. Rows count from the top, as in the file.
class PngImage {
  public:
    static PngImage Load(const std::string& path);

    bool loaded() const { return !pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    Rgba At(int x, int y) const;
    // The pixel where a world point of the 1920×1080 canvas is drawn in a picture of this size.
    Rgba AtWorld(engine::Vec2 world) const;
    // Pixels in a world rectangle whose colour is within `tolerance` of `colour` on every channel.
    int CountNear(engine::Rect world, Rgba colour, int tolerance) const;
    // Pixels in a world rectangle that differ from the same pixel of `other` (a picture of the same
    // size) by more than `tolerance` on some channel.
    int CountDifferent(const PngImage& other, engine::Rect world, int tolerance) const;

  private:
    void PixelOf(engine::Vec2 world, int& x, int& y) const;
    // Pixels of the world rectangle for which `test(x, y)` holds.
    template <typename Test>
    int CountIn(engine::Rect world, Test test) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

bool Near(Rgba a, Rgba b, int tolerance);
std::string ToString(Rgba c);
Rgba FromColor(engine::Color c);
// Where test pictures go: the build tree (PC_BINARY_DIR under ctest), in frontend-screenshots/.
std::string ScreenshotPath(const std::string& fileName);

}  // namespace frontend_test
