#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace crosspromo_test {

// Picture files for a test server to hand out, encoded in the test.
std::string Png(int width, int height, int channels = 4, bool noise = false);
std::string Jpeg(int width, int height);
// A PNG whose picture data starts with an empty data chunk, as a PNG may.
std::string PngWithEmptyFirstDataChunk(int width, int height);
// A PNG whose first data chunk claims almost 2 GB of data, of which the file holds a little.
std::string PngWithOverlongChunk(int width, int height);
// A JPEG whose scan decodes its first component with table slots no table was defined for.
std::string JpegWithUndefinedTable(int width, int height);
// A JPEG whose first Huffman table counts more codes than a table can hold (304 of 256).
std::string JpegWithOverfullTable(int width, int height);
// A real one-pixel GIF: a picture format the game does not accept.
std::string Gif();

}  // namespace crosspromo_test
