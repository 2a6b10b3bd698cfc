// qf_png_check FILE [MIN_WIDTH MIN_HEIGHT] [--mean X0 Y0 X1 Y1 R G B TOLERANCE]...
//              [--count X0 Y0 X1 Y1 R G B TOLERANCE MIN_PIXELS]...
//              [--contrast X0 Y0 X1 Y1 MIN]... [--diff OTHER X0 Y0 X1 Y1 MIN MAX]...
//              [--span X0 Y0 X1 Y1 R G B TOLERANCE MIN_ROWS]...:
// fails when the PNG is missing, smaller than asked, a single flat colour (a window that
// drew nothing), when a region's mean colour (fractions of the picture, 0..255 per
// channel) is further than TOLERANCE from the one expected, when a region's brightness
// varies less than MIN (its standard deviation, 0..255): a label with no text on it, or
// when the mean distance of a region's pixels from the same pixels of OTHER (a picture of
// the same size) is outside MIN..MAX: something there that the other picture lacks, or the
// same scene around it.
// --count fails when a region holds fewer than MIN_PIXELS pixels within TOLERANCE of the
// colour (small things: fruit, a tag).
// --span fails when fewer than MIN_ROWS rows lie from the first to the last row of the region
// holding a pixel within TOLERANCE of the colour: how tall a line of text in that colour stands.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct RegionCheck {
    double x0, y0, x1, y1, r, g, b, tolerance;
    bool contrast = false;  // r holds the least standard deviation of brightness
    long minPixels = -1;    // >= 0: pixels near the colour are counted instead of the mean
    long minRows = -1;      // >= 0: the rows spanned by pixels near the colour are measured
};

bool CheckContrast(const unsigned char* px, int w, int h, const RegionCheck& c, const char* file) {
    int ax = static_cast<int>(c.x0 * w), ay = static_cast<int>(c.y0 * h);
    int bx = static_cast<int>(c.x1 * w), by = static_cast<int>(c.y1 * h);
    double sum = 0, squares = 0;
    long n = 0;
    for (int y = ay; y < by && y < h; ++y)
        for (int x = ax; x < bx && x < w; ++x, ++n) {
            const unsigned char* p = px + (static_cast<long>(y) * w + x) * 4;
            double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
            sum += l;
            squares += l * l;
        }
    if (n == 0) {
        std::fprintf(stderr, "%s: empty region\n", file);
        return false;
    }
    double mean = sum / n, deviation = std::sqrt(std::max(0.0, squares / n - mean * mean));
    std::printf("%s: region %.2f,%.2f-%.2f,%.2f brightness varies by %.1f (at least %.1f expected)\n", file, c.x0, c.y0, c.x1, c.y1,
                deviation, c.r);
    return deviation >= c.r;
}

bool CheckRegion(const unsigned char* px, int w, int h, const RegionCheck& c, const char* file) {
    int ax = static_cast<int>(c.x0 * w), ay = static_cast<int>(c.y0 * h);
    int bx = static_cast<int>(c.x1 * w), by = static_cast<int>(c.y1 * h);
    double sum[3] = {0, 0, 0};
    long n = 0, near = 0;
    for (int y = ay; y < by && y < h; ++y)
        for (int x = ax; x < bx && x < w; ++x, ++n) {
            const unsigned char* p = px + (static_cast<long>(y) * w + x) * 4;
            for (int k = 0; k < 3; ++k) sum[k] += p[k];
            double dr = p[0] - c.r, dg = p[1] - c.g, db = p[2] - c.b;
            if (std::sqrt(dr * dr + dg * dg + db * db) <= c.tolerance) ++near;
        }
    if (n == 0) {
        std::fprintf(stderr, "%s: empty region\n", file);
        return false;
    }
    if (c.minRows >= 0) {
        int first = -1, last = -1;
        for (int y = ay; y < by && y < h; ++y)
            for (int x = ax; x < bx && x < w; ++x) {
                const unsigned char* p = px + (static_cast<long>(y) * w + x) * 4;
                double dr = p[0] - c.r, dg = p[1] - c.g, db = p[2] - c.b;
                if (std::sqrt(dr * dr + dg * dg + db * db) <= c.tolerance) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
            }
        const long rows = first < 0 ? 0 : last - first + 1;
        std::printf("%s: region %.2f,%.2f-%.2f,%.2f: pixels near %.0f %.0f %.0f span %ld rows (expected at least %ld)\n", file, c.x0, c.y0,
                    c.x1, c.y1, c.r, c.g, c.b, rows, c.minRows);
        return rows >= c.minRows;
    }
    if (c.minPixels >= 0) {
        std::printf("%s: region %.2f,%.2f-%.2f,%.2f has %ld pixels near %.0f %.0f %.0f (expected at least %ld)\n", file, c.x0, c.y0, c.x1,
                    c.y1, near, c.r, c.g, c.b, c.minPixels);
        return near >= c.minPixels;
    }
    double m[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
    double d = std::sqrt((m[0] - c.r) * (m[0] - c.r) + (m[1] - c.g) * (m[1] - c.g) + (m[2] - c.b) * (m[2] - c.b));
    std::printf("%s: region %.2f,%.2f-%.2f,%.2f mean %.0f %.0f %.0f (expected %.0f %.0f %.0f, off by %.0f)\n", file, c.x0,
                c.y0, c.x1, c.y1, m[0], m[1], m[2], c.r, c.g, c.b, d);
    return d <= c.tolerance;
}

struct DiffCheck {
    std::string other;
    double x0, y0, x1, y1, min, max;
};

bool CheckDiff(const unsigned char* px, int w, int h, const DiffCheck& c, const char* file) {
    int ow = 0, oh = 0, channels = 0;
    unsigned char* other = stbi_load(c.other.c_str(), &ow, &oh, &channels, 4);
    if (!other || ow != w || oh != h) {
        std::fprintf(stderr, "%s: %s is not a readable picture of the same size\n", file, c.other.c_str());
        if (other) stbi_image_free(other);
        return false;
    }
    int ax = static_cast<int>(c.x0 * w), ay = static_cast<int>(c.y0 * h);
    int bx = static_cast<int>(c.x1 * w), by = static_cast<int>(c.y1 * h);
    double sum = 0;
    long n = 0;
    for (int y = ay; y < by && y < h; ++y)
        for (int x = ax; x < bx && x < w; ++x, ++n) {
            double d2 = 0;
            for (int k = 0; k < 3; ++k) {
                const long i = (static_cast<long>(y) * w + x) * 4 + k;
                const double d = static_cast<double>(px[i]) - static_cast<double>(other[i]);
                d2 += d * d;
            }
            sum += std::sqrt(d2);
        }
    stbi_image_free(other);
    if (n == 0) {
        std::fprintf(stderr, "%s: empty region\n", file);
        return false;
    }
    const double mean = sum / static_cast<double>(n);
    std::printf("%s: region %.2f,%.2f-%.2f,%.2f differs from %s by %.1f (expected %.0f to %.0f)\n", file, c.x0, c.y0, c.x1, c.y1,
                c.other.c_str(), mean, c.min, c.max);
    return mean >= c.min && mean <= c.max;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<RegionCheck> regions;
    std::vector<DiffCheck> diffs;
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--diff") {
            if (i + 7 >= args.size()) {
                std::fprintf(stderr, "--diff needs OTHER X0 Y0 X1 Y1 MIN MAX\n");
                return 2;
            }
            DiffCheck d;
            d.other = args[++i];
            for (double* x : {&d.x0, &d.y0, &d.x1, &d.y1, &d.min, &d.max}) *x = std::atof(args[++i].c_str());
            diffs.push_back(d);
            continue;
        }
        if (args[i] == "--count") {
            if (i + 9 >= args.size()) {
                std::fprintf(stderr, "--count needs X0 Y0 X1 Y1 R G B TOLERANCE MIN_PIXELS\n");
                return 2;
            }
            double v[9];
            for (double& x : v) x = std::atof(args[++i].c_str());
            RegionCheck c{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
            c.minPixels = static_cast<long>(v[8]);
            regions.push_back(c);
            continue;
        }
        if (args[i] == "--span") {
            if (i + 9 >= args.size()) {
                std::fprintf(stderr, "--span needs X0 Y0 X1 Y1 R G B TOLERANCE MIN_ROWS\n");
                return 2;
            }
            double v[9];
            for (double& x : v) x = std::atof(args[++i].c_str());
            RegionCheck c{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
            c.minRows = static_cast<long>(v[8]);
            regions.push_back(c);
            continue;
        }
        if (args[i] == "--contrast") {
            if (i + 5 >= args.size()) {
                std::fprintf(stderr, "--contrast needs X0 Y0 X1 Y1 MIN\n");
                return 2;
            }
            double v[5];
            for (double& x : v) x = std::atof(args[++i].c_str());
            RegionCheck c{v[0], v[1], v[2], v[3], v[4], 0, 0, 0};
            c.contrast = true;
            regions.push_back(c);
            continue;
        }
        if (args[i] != "--mean") {
            plain.push_back(args[i]);
            continue;
        }
        if (i + 8 >= args.size()) {
            std::fprintf(stderr, "--mean needs X0 Y0 X1 Y1 R G B TOLERANCE\n");
            return 2;
        }
        double v[8];
        for (double& x : v) x = std::atof(args[++i].c_str());
        regions.push_back({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    }
    if (plain.size() != 1 && plain.size() != 3) {
        std::fprintf(stderr, "usage: qf_png_check FILE [MIN_WIDTH MIN_HEIGHT] [--mean X0 Y0 X1 Y1 R G B TOLERANCE]... [--contrast X0 Y0 X1 Y1 MIN]... [--diff OTHER X0 Y0 X1 Y1 MIN MAX]... [--count X0 Y0 X1 Y1 R G B TOLERANCE MIN_PIXELS]... [--span X0 Y0 X1 Y1 R G B TOLERANCE MIN_ROWS]...\n");
        return 2;
    }
    const char* file = plain[0].c_str();
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(file, &w, &h, &channels, 4);
    if (!pixels) {
        std::fprintf(stderr, "%s: not a readable image (%s)\n", file, stbi_failure_reason());
        return 1;
    }
    int minW = plain.size() == 3 ? std::atoi(plain[1].c_str()) : 1, minH = plain.size() == 3 ? std::atoi(plain[2].c_str()) : 1;
    std::set<unsigned> colours;
    for (long i = 0; i < static_cast<long>(w) * h && colours.size() < 64; ++i) {
        unsigned c = 0;
        std::memcpy(&c, pixels + i * 4, 4);
        colours.insert(c);
    }
    bool ok = true;
    for (const RegionCheck& r : regions) ok = (r.contrast ? CheckContrast(pixels, w, h, r, file) : CheckRegion(pixels, w, h, r, file)) && ok;
    for (const DiffCheck& d : diffs) ok = CheckDiff(pixels, w, h, d, file) && ok;
    stbi_image_free(pixels);
    std::printf("%s: %dx%d, %s%zu colours\n", file, w, h, colours.size() >= 64 ? "at least " : "", colours.size());
    if (w < minW || h < minH) {
        std::fprintf(stderr, "%s: smaller than %dx%d\n", file, minW, minH);
        return 1;
    }
    if (colours.size() < 2) {
        std::fprintf(stderr, "%s: a single colour\n", file);
        return 1;
    }
    if (!ok) std::fprintf(stderr, "%s: a region is not the colour expected\n", file);
    return ok ? 0 : 1;
}
