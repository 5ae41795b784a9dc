// The promotion picture's bytes as a server might send them: the header check and the decoder
// behind it must refuse anything but a PNG or JPEG within the size cap, and give a whole texture
// for what they accept.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/net/PictureDownload.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const net::Picture picture =
        net::DecodePicture(std::string_view(reinterpret_cast<const char*>(data), size));
    if (picture.result != net::PictureResult::Success) {
        fuzz::Require(!picture.texture, "a refused picture carries no texture");
        fuzz::Require(!picture.error.empty(), "a refused picture says why");
        return 0;
    }
    fuzz::Require(picture.texture != nullptr, "an accepted picture has a texture");
    const auto& texture = *picture.texture;
    fuzz::Require(texture.width <= net::PictureLimits::kMaxSide &&
                      texture.height <= net::PictureLimits::kMaxSide,
                  "an accepted picture is within the size cap");
    fuzz::Require(texture.valid(), "an accepted picture has every pixel");
    return 0;
}
