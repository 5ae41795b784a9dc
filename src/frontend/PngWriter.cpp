#include "frontend/PngWriter.h"

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

#include "platform/engine/FileWrite.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace frontend {
namespace {

void Append(void* context, void* data, int size) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(context);
    const auto* begin = static_cast<const unsigned char*>(data);
    bytes->insert(bytes->end(), begin, begin + size);
}

}  // namespace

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
    std::vector<unsigned char> png;
    const int encoded =
        stbi_write_png_to_func(Append, &png, rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    if (!encoded) {
        spdlog::error("front end: cannot encode the picture '{}'", path);
        return false;
    }
    // Whole or not at all: a picture cut short by a full disk never stands at the name.
    if (const engine::Problem problem =
            engine::WriteWhole(path, std::string(png.begin(), png.end()))) {
        spdlog::error("front end: cannot write the picture '{}': {}", path, problem.why());
        return false;
    }
    return true;
}

}  // namespace frontend
