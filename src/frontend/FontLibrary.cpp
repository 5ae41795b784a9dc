#include "frontend/FontLibrary.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "platform/engine/FileRead.h"

namespace frontend {

namespace {
constexpr int kOpenPx = 32;
// Far above any font the game ships or finds (DejaVu Sans is under 1 MiB).
constexpr std::size_t kMaxFontBytes = 32 * 1024 * 1024;
}  // namespace

FontLibrary::FontLibrary(const std::string& path) {
    if (TTF_Init() != 0) {
        spdlog::warn("front end: font engine failed to start ({}); text is not drawn",
                     TTF_GetError());
        return;
    }
    ttfStarted_ = true;
    std::string text;
    if (const engine::Problem problem = path.empty()
                                            ? engine::Problem("is no file")
                                            : engine::ReadCapped(path, kMaxFontBytes, text)) {
        spdlog::warn("front end: no font file found ('{}' {}); text is not drawn", path,
                     problem.why());
        return;
    }
    data_.assign(text.begin(), text.end());
    SDL_RWops* rw = SDL_RWFromConstMem(data_.data(), static_cast<int>(data_.size()));
    font_ = rw ? TTF_OpenFontRW(rw, 1, kOpenPx) : nullptr;
    if (!font_) {
        spdlog::warn("front end: font '{}' cannot be read ({}); text is not drawn", path,
                     TTF_GetError());
        data_.clear();
        return;
    }
    currentPx_ = kOpenPx;
}

FontLibrary::~FontLibrary() {
    if (font_) TTF_CloseFont(font_);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* FontLibrary::At(int px) {
    if (!font_) return nullptr;
    px = std::clamp(px, kMinPx, kMaxPx);
    // Changing the size drops the glyph cache, so it is done only when the size really changes.
    if (px != currentPx_ && TTF_SetFontSize(font_, px) == 0) currentPx_ = px;
    return font_;
}

SDL_Surface* FontLibrary::Render(std::string_view text, int px, int wrapWidth, int align,
                                 SDL_Color colour) {
    TTF_Font* font = At(px);
    if (!font || text.empty()) return nullptr;
    scratch_.assign(text);
    colour.a = 255;
    TTF_SetFontWrappedAlign(font, align);
    // A wrap width of 0 breaks at line endings only.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(
        font, scratch_.c_str(), colour, static_cast<Uint32>(std::max(0, wrapWidth)));
    if (!rendered) return nullptr;
    if (rendered->format->format == SDL_PIXELFORMAT_ARGB8888) return rendered;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    return converted;
}

bool FontLibrary::Measure(std::string_view text, int px, int& w, int& h) {
    TTF_Font* font = At(px);
    if (!font) return false;
    scratch_.assign(text);
    return TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) == 0;
}

}  // namespace frontend
