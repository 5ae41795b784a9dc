#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace crosspromo_test {

// Picture files for a test server to hand out, encoded in the test.
std::string Png(int width, int height, int channels = 4, bool noise = false);
std::string Jpeg(int width, int height);
// A real one-pixel GIF: a picture format the game does not accept.
std::string Gif();

}  // namespace crosspromo_test
