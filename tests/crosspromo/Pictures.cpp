/*
 * Builds small picture files in memory for tests to serve. Pixels makes the raw samples, and
 * stb_image_write encodes them, handing its output to Append, which collects it in a string. The
 * damaged or unusual variants start from a finished Png or Jpeg, find a marker by its bytes and
 * change the file from there. Equal arguments give equal bytes.
 */
#include "Pictures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace crosspromo_test {
namespace {

void Append(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

std::vector<std::uint8_t> Pixels(int width, int height, int channels, bool noise) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    // The fixed seed gives the same noise in every run.
    std::mt19937 random(7);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // With four channels, every fourth byte is alpha and stays 255, so the pattern is opaque:
        // byte 3 is 255, byte 10 is 370 % 251 = 119. With three channels the remainder never
        // reaches 3. Noise fills alpha too.
        pixels[i] = noise ? static_cast<std::uint8_t>(random())
                          : static_cast<std::uint8_t>(
                                i % static_cast<std::size_t>(channels) == 3 ? 255 : (i * 37) % 251);
    }
    return pixels;
}

}  // namespace

std::string Png(int width, int height, int channels, bool noise) {
    const auto pixels = Pixels(width, height, channels, noise);
    std::string out;
    stbi_write_png_to_func(Append, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

std::string Jpeg(int width, int height) {
    const auto pixels = Pixels(width, height, 3, false);
    std::string out;
    stbi_write_jpg_to_func(Append, &out, width, height, 3, pixels.data(), 90);
    return out;
}

std::string PngWithEmptyFirstDataChunk(int width, int height) {
    std::string out = Png(width, height);
    // Before the first chunk's length: an empty chunk of the same type, with its check.
    const auto first = out.find("IDAT") - 4;
    // The explicit 12 counts length, type and check, four bytes each; without it the string would
    // end at the first zero byte.
    out.insert(first, std::string("\0\0\0\0IDAT\x35\xAF\x06\x1E", 12));
    return out;
}

std::string PngWithOverlongChunk(int width, int height) {
    std::string out = Png(width, height);
    const auto length = out.find("IDAT") - 4;
    // Lengths are big-endian, so this reads as 2147483632. Four bytes replace four, and the rest
    // stays in place.
    out.replace(length, 4, "\x7F\xFF\xFF\xF0");
    return out;
}

std::string JpegWithOverfullTable(int width, int height) {
    std::string out = Jpeg(width, height);
    const auto table = out.find("\xFF\xC4");
    // The marker, the segment's length, the table's class and slot, then its 16 counts.
    for (std::size_t i = 0; i < 16; ++i) out.at(table + 5 + i) = 19;
    return out;
}

std::string JpegWithUndefinedTable(int width, int height) {
    std::string out = Jpeg(width, height);
    // The high half of 0x33 picks the DC table and the low half the AC table, so both point at
    // slot 3.
    const auto scan = out.find("\xFF\xDA");
    // The marker, the segment's length, the count of components, the first one's id, its slots.
    out.at(scan + 6) = 0x33;
    return out;
}

std::string Gif() {
    static const unsigned char kGif[] = {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    return std::string(reinterpret_cast<const char*>(kGif), sizeof kGif);
}

}  // namespace crosspromo_test
