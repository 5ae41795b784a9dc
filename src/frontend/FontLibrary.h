#pragma once

#include <SDL_ttf.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace frontend {

// The one shipped font, read into memory once and used at any pixel size. Without a font file the
// game still runs: text is simply not drawn (logged once).
class FontLibrary {
  public:
    explicit FontLibrary(const std::string& path);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool available() const { return font_ != nullptr; }
    // The font set to `px` pixels, or nullptr without a font.
    TTF_Font* At(int px);
    // Text in `colour` with coverage in alpha (ARGB8888), wrapped at `wrapWidth` pixels (0: at line
    // ends only). The caller frees the surface; nullptr on failure or without a font.
    SDL_Surface* Render(std::string_view text, int px, int wrapWidth, int align, SDL_Color colour);
    // Width and height of a single line at `px`.
    bool Measure(std::string_view text, int px, int& w, int& h);

    static constexpr int kMinPx = 4;
    static constexpr int kMaxPx = 360;

  private:
    std::vector<unsigned char> data_;
    TTF_Font* font_ = nullptr;
    int currentPx_ = 0;
    bool ttfStarted_ = false;
    std::string scratch_;  // NUL-terminated copy of the text for SDL_ttf
};

}  // namespace frontend
