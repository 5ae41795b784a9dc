#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A picture made of pixels rather than described: width × height pixels, four bytes each (red,
// green, blue, alpha, straight alpha), rows from the top. Downloaded pictures arrive as one.
struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool valid() const {
        return width > 0 && height > 0 &&
               rgba.size() ==
                   static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

using TextureRef = std::shared_ptr<const Texture>;

}  // namespace engine
