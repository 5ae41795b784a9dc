#include "frontend/PngWriter.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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

// Every step is checked: on a full disk fwrite may only fill the buffer, and the error shows at
// the flush or the close.
bool WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        spdlog::error("front end: cannot write the picture '{}': {}", path, std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() &&
                         std::fflush(file) == 0 && !std::ferror(file);
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        spdlog::error("front end: cannot write the picture '{}': {}", path,
                      std::strerror(written ? errno : writeErrno));
        return false;
    }
    return true;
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
    return WriteFile(path, png);
}

}  // namespace frontend
