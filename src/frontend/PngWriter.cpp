#include "frontend/PngWriter.h"

#include <spdlog/spdlog.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace frontend {

bool PngWriter::Write(SDL_Surface* surface, const std::string& path) {
    if (!surface) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        spdlog::error("front end: cannot convert the picture for '{}': {}", path, SDL_GetError());
        return false;
    }
    SDL_LockSurface(rgba);
    // Screenshots are for looking at and comparing, not for shipping: fast compression is enough.
    stbi_write_png_compression_level = 2;
    stbi_write_force_png_filter =
        1;  // "sub": good on flat art, and far cheaper than trying every filter
    const int ok = stbi_write_png(path.c_str(), rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    if (!ok) spdlog::error("front end: cannot write the picture '{}'", path);
    return ok != 0;
}

}  // namespace frontend
