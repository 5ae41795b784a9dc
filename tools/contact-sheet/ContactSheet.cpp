// Lays pictures out on one sheet, row by row, each scaled down to the tile width (the average of
// the pixels each tile pixel covers), so that a person can look at all of them at once.
// Usage: contact-sheet OUT.png COLUMNS TILE_WIDTH PICTURE.png...
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kGap = 12;
constexpr unsigned char kGround[3] = {40, 42, 48};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

bool Load(const char* path, Picture& out) {
    int channels = 0;
    unsigned char* data = stbi_load(path, &out.w, &out.h, &channels, 3);
    if (!data) {
        std::fprintf(stderr, "contact-sheet: cannot read %s: %s\n", path, stbi_failure_reason());
        return false;
    }
    out.rgb.assign(data, data + static_cast<std::size_t>(out.w) * out.h * 3);
    stbi_image_free(data);
    return true;
}

// The picture scaled to w by h, each pixel the average of the source pixels it covers.
std::vector<unsigned char> Shrink(const Picture& p, int w, int h) {
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const int y0 = y * p.h / h, y1 = std::max(y0 + 1, (y + 1) * p.h / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * p.w / w, x1 = std::max(x0 + 1, (x + 1) * p.w / w);
            long sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p.rgb[(static_cast<std::size_t>(sy) * p.w + sx) * 3 + c];
            const long n = static_cast<long>(y1 - y0) * (x1 - x0);
            for (int c = 0; c < 3; ++c)
                out[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
                    static_cast<unsigned char>(sum[c] / n);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: contact-sheet OUT.png COLUMNS TILE_WIDTH PICTURE.png...\n");
        return 2;
    }
    const int columns = std::atoi(argv[2]);
    const int tileW = std::atoi(argv[3]);
    if (columns < 1 || columns > 64 || tileW < 16 || tileW > 4096) {
        std::fprintf(stderr, "contact-sheet: COLUMNS 1 to 64, TILE_WIDTH 16 to 4096\n");
        return 2;
    }
    std::vector<Picture> pictures;
    for (int i = 4; i < argc; ++i) {
        Picture p;
        if (!Load(argv[i], p)) return 1;
        pictures.push_back(std::move(p));
    }
    // Every tile as tall as the first picture's shape asks.
    const int tileH = std::max(1, tileW * pictures[0].h / pictures[0].w);
    const int count = static_cast<int>(pictures.size());
    const int rows = (count + columns - 1) / columns;
    const int sheetW = columns * tileW + (columns + 1) * kGap;
    const int sheetH = rows * tileH + (rows + 1) * kGap;
    std::vector<unsigned char> sheet(static_cast<std::size_t>(sheetW) * sheetH * 3);
    for (std::size_t i = 0; i < sheet.size(); ++i) sheet[i] = kGround[i % 3];
    for (int i = 0; i < count; ++i) {
        const std::vector<unsigned char> tile = Shrink(pictures[i], tileW, tileH);
        const int ox = kGap + (i % columns) * (tileW + kGap);
        const int oy = kGap + (i / columns) * (tileH + kGap);
        for (int y = 0; y < tileH; ++y)
            std::copy_n(&tile[static_cast<std::size_t>(y) * tileW * 3], tileW * 3,
                        &sheet[(static_cast<std::size_t>(oy + y) * sheetW + ox) * 3]);
    }
    if (!stbi_write_png(argv[1], sheetW, sheetH, 3, sheet.data(), sheetW * 3)) {
        std::fprintf(stderr, "contact-sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
