#pragma once

#include <SDL_ttf.h>

#include <cstdint>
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
    // As Render, but made smaller (down to kMinPx) until no word is wider than `wrapWidth` and
    // the lines are no taller than `maxHeight` (0: any height): a longer word of another
    // language shrinks to its box instead of breaking or running over it. Words that fit at `px`
    // are drawn at `px`.
    SDL_Surface* RenderFitted(std::string_view text, int px, int wrapWidth, int maxHeight,
                              int align, SDL_Color colour);
    // Width and height of a single line at `px`.
    bool Measure(std::string_view text, int px, int& w, int& h);

    // Opens the font at `path` in place of the one in use (another language's script); the one
    // in use stays when the new one cannot be read. Returns whether it was opened.
    bool Switch(const std::string& path);
    // Shapes the words as the language's script is written (HarfBuzz through SDL2_ttf): Arabic
    // right to left, with runs of digits and Latin letters inside kept left to right; Hindi's
    // Devanagari with its joined letters; the rest left to right.
    void SetLanguage(const std::string& language);
    bool rightToLeft() const { return rightToLeft_; }
    // Whether the font has a glyph for the character `codepoint`.
    bool HasGlyph(std::uint32_t codepoint);
    // `text` made ready for a right-to-left line: every run of digits and Latin letters (with
    // the spaces and signs between them) reversed, so the shaper's right-to-left order puts it
    // back as it reads. The rest of the text is the shaper's.
    static std::string LeftToRightRunsReversed(std::string_view text);
    // The file under the assets' fonts/ folder that writes `language` ("ar" -> the Arabic font);
    // the Latin font for the languages written in Latin letters.
    static const char* FileFor(const std::string& language);

    static constexpr int kMinPx = 4;
    static constexpr int kMaxPx = 360;

  private:
    std::vector<unsigned char> data_;
    TTF_Font* font_ = nullptr;
    int currentPx_ = 0;
    bool ttfStarted_ = false;
    // Lays `text` out as its letters are written, into scratch_.
    void Prepare(TTF_Font* font, std::string_view text);

    bool rightToLeft_ = false;
    bool laidOutRightToLeft_ = false;
    const char* script_ = "Latn";
    std::string scratch_;  // NUL-terminated copy of the text for SDL_ttf
};

}  // namespace frontend
