// qf_png_check FILE [MIN_WIDTH MIN_HEIGHT]: fails when the PNG is missing, smaller than
// asked, or a single flat colour (a window that drew nothing).
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: qf_png_check FILE [MIN_WIDTH MIN_HEIGHT]\n");
        return 2;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(argv[1], &w, &h, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "%s: not a readable image (%s)\n", argv[1], stbi_failure_reason());
        return 1;
    }
    int minW = argc == 4 ? std::atoi(argv[2]) : 1, minH = argc == 4 ? std::atoi(argv[3]) : 1;
    std::set<unsigned> colours;
    for (long i = 0; i < static_cast<long>(w) * h && colours.size() < 64; ++i) {
        unsigned c = 0;
        std::memcpy(&c, pixels + i * 4, 4);
        colours.insert(c);
    }
    stbi_image_free(pixels);
    std::printf("%s: %dx%d, %s%zu colours\n", argv[1], w, h, colours.size() >= 64 ? "at least " : "", colours.size());
    if (w < minW || h < minH) {
        std::fprintf(stderr, "%s: smaller than %dx%d\n", argv[1], minW, minH);
        return 1;
    }
    if (colours.size() < 2) {
        std::fprintf(stderr, "%s: a single colour\n", argv[1]);
        return 1;
    }
    return 0;
}
