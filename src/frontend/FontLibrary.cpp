#include "frontend/FontLibrary.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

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
    // The font closes before the engine stops, and data_ is freed only after this body, so it
    // outlives the font.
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
    Prepare(font, text);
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

SDL_Surface* FontLibrary::RenderFitted(std::string_view text, int px, int wrapWidth, int maxHeight,
                                       int align, SDL_Color colour) {
    // Words are what lies between spaces; a run of Chinese characters breaks anywhere.
    const auto wordsFit = [&](int size) {
        if (wrapWidth <= 0) return true;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find_first_of(" \n", at);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view word = text.substr(at, end - at);
            const bool breaksAnywhere = std::any_of(word.begin(), word.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return b >= 0xE3 && b <= 0xEF;  // U+3000 to U+FFFF: CJK and full-width signs
            });
            int w = 0, h = 0;
            if (!word.empty() && !breaksAnywhere && Measure(word, size, w, h) && w > wrapWidth)
                return false;
            at = end + 1;
        }
        return true;
    };
    int size = px;
    // Words set smaller keep a margin of 3 % of the height above and below (at least 3 pixels):
    // a font's line box can hold its descenders with hardly any room.
    int room = maxHeight;
    while (true) {
        const bool last = size <= kMinPx;
        if (last || wordsFit(size)) {
            SDL_Surface* s = Render(text, size, wrapWidth, align, colour);
            if (!s || last || maxHeight <= 0 || s->h <= room) return s;
            SDL_FreeSurface(s);
        }
        room = maxHeight - std::max(6, maxHeight * 6 / 100);
        size = std::max(kMinPx, std::min(size - 1, size * 15 / 16));
    }
}

bool FontLibrary::Measure(std::string_view text, int px, int& w, int& h) {
    TTF_Font* font = At(px);
    if (!font) return false;
    Prepare(font, text);
    return TTF_SizeUTF8(font, scratch_.c_str(), &w, &h) == 0;
}

namespace {
// Whether `text` holds a letter of a right-to-left script (Arabic and its presentation forms).
bool HasRightToLeftLetters(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(text[i + 1]);
        if (a >= 0xD8 && a <= 0xDD) return true;  // U+0600..U+077F
        if (a == 0xEF && (b == 0xAD || b == 0xAE || b == 0xAF || (b >= 0xB4 && b <= 0xBB)))
            return true;  // U+FB50..U+FDFF, U+FE70..U+FEFF
    }
    return false;
}
}  // namespace

void FontLibrary::Prepare(TTF_Font* font, std::string_view text) {
    // A paragraph takes the direction of its letters: words of a right-to-left language are laid
    // out right to left, an English line in such a run (a file's path, a message that has no
    // translation) stays left to right as a whole.
    const bool rtl = rightToLeft_ && HasRightToLeftLetters(text);
    if (rtl != laidOutRightToLeft_) {
        TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(font, rtl ? "Arab" : "Latn");
        laidOutRightToLeft_ = rtl;
    }
    if (rtl) {
        scratch_ = LeftToRightRunsReversed(text);
    } else {
        scratch_.assign(text);
    }
}

bool FontLibrary::Switch(const std::string& path) {
    FontLibrary fresh(path);
    if (!fresh.available()) return false;
    // The fresh library closes the font this one had, and ends its own start of the font engine.
    std::swap(data_, fresh.data_);
    std::swap(font_, fresh.font_);
    std::swap(currentPx_, fresh.currentPx_);
    TTF_SetFontDirection(font_, rightToLeft_ ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font_, script_);
    laidOutRightToLeft_ = rightToLeft_;
    return true;
}

const char* FontLibrary::FileFor(const std::string& language) {
    return language.rfind("ar", 0) == 0   ? "NotoSansArabic-Game.ttf"
           : language.rfind("hi", 0) == 0 ? "NotoSansDevanagari-Game.ttf"
           : language.rfind("zh", 0) == 0 ? "NotoSansSC-Game.otf"
                                          : "DejaVuSans.ttf";
}

void FontLibrary::SetLanguage(const std::string& language) {
    rightToLeft_ = language.rfind("ar", 0) == 0;
    script_ = rightToLeft_                   ? "Arab"
              : language.rfind("hi", 0) == 0 ? "Deva"
              : language.rfind("zh", 0) == 0 ? "Hani"
                                             : "Latn";
    if (!font_) return;
    TTF_SetFontDirection(font_, rightToLeft_ ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font_, script_);
    laidOutRightToLeft_ = rightToLeft_;
}

bool FontLibrary::HasGlyph(std::uint32_t codepoint) {
    return font_ && TTF_GlyphIsProvided32(font_, codepoint) != 0;
}

std::string FontLibrary::LeftToRightRunsReversed(std::string_view text) {
    // A run starts and ends with a digit or a Latin letter and holds only ASCII between: the
    // spaces and signs between two left-to-right words belong to them. Brackets in a run are
    // swapped, as the shaper mirrors them back in a right-to-left line.
    const auto strong = [](unsigned char c) { return c < 0x80 && std::isalnum(c) != 0; };
    std::string out(text);
    std::size_t at = 0;
    while (at < out.size()) {
        if (!strong(static_cast<unsigned char>(out[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at + 1, last = at + 1;
        while (end < out.size() && static_cast<unsigned char>(out[end]) < 0x80) {
            if (strong(static_cast<unsigned char>(out[end]))) last = end + 1;
            ++end;
        }
        for (std::size_t i = at; i < last; ++i) {
            char& c = out[i];
            c = c == '('   ? ')'
                : c == ')' ? '('
                : c == '[' ? ']'
                : c == ']' ? '['
                : c == '<' ? '>'
                : c == '>' ? '<'
                : c == '{' ? '}'
                : c == '}' ? '{'
                           : c;
        }
        std::reverse(out.begin() + static_cast<std::ptrdiff_t>(at),
                     out.begin() + static_cast<std::ptrdiff_t>(last));
        at = last;
    }
    return out;
}

}  // namespace frontend
