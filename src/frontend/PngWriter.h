#pragma once

#include <SDL.h>

#include <string>

namespace frontend {

// Writes an SDL surface (any pixel format) as an RGBA PNG file. Logs and returns false on failure.
class PngWriter {
  public:
    static bool Write(SDL_Surface* surface, const std::string& path);
};

}  // namespace frontend
