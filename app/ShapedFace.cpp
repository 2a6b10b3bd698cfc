// HarfBuzz shaping, FreeType rastering, ImGui's atlas as the store for the glyphs.
#include "app/ShapedFace.h"

#include <ft2build.h>
#include <freetype/freetype.h>
#include <hb.h>

#include <algorithm>
#include <cstring>

namespace Tillwick::App {

namespace {

// `left` and `top` are FreeType's offsets from the pen to the picture's left edge and top row;
// `alpha` holds `rows` rows of `width` bytes with no gaps.
struct RasterGlyph {
    int rect = -1;  // the atlas's custom rectangle, -1 for a glyph with no picture (a space)
    int left = 0, top = 0, width = 0, rows = 0;
    std::vector<unsigned char> alpha;
};

struct RasterSize {
    float pixels = 0;
    std::vector<RasterGlyph> glyphs;  // by glyph index
};

constexpr int kPad = 1;  // a clear pixel round each glyph, so filtering never reads a neighbour

}  // namespace

struct ShapedFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    unsigned unitsPerEm = 1000;
    float emPerSize = 1;
    std::vector<RasterSize> sizes;
    ImFontAtlas* atlas = nullptr;

    // Freed from the dependent handles down to what they were made from; the face must go before
    // the library, which would free it too. The null checks cover a Load that stopped halfway.
    ~Impl() {
        if (buffer) hb_buffer_destroy(buffer);
        if (font) hb_font_destroy(font);
        if (hbFace) hb_face_destroy(hbFace);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

ShapedFace::ShapedFace() : _impl(std::make_unique<Impl>()) {}
ShapedFace::~ShapedFace() = default;

// Load makes the font only after both libraries have opened the file, so a failed Load leaves it
// null.
bool ShapedFace::loaded() const { return _impl->font != nullptr; }

float ShapedFace::EmPerSize(const std::string& file) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0;
    FT_Face face = nullptr;
    float ratio = 0;
    if (FT_New_Face(library, file.c_str(), 0, &face) == 0) {
        // The descender is negative below the baseline, so subtracting it adds: 1050 and -320 span
        // 1370 units, and an em of 1000 gives 0.73.
        const int span = face->ascender - face->descender;
        if (span > 0) ratio = static_cast<float>(face->units_per_EM) / static_cast<float>(span);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ratio;
}

bool ShapedFace::Load(const std::string& file, float emPerSize) {
    Impl& m = *_impl;
    m.emPerSize = emPerSize;
    if (FT_Init_FreeType(&m.library) != 0) return false;
    if (FT_New_Face(m.library, file.c_str(), 0, &m.face) != 0) {
        m.face = nullptr;
        return false;
    }
    m.blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!m.blob) return false;
    m.hbFace = hb_face_create(m.blob, 0);
    // Shape divides by this, so it is kept from being zero.
    m.unitsPerEm = std::max(1u, hb_face_get_upem(m.hbFace));
    m.font = hb_font_create(m.hbFace);  // scaled in font units; pixels come from unitsPerEm
    m.buffer = hb_buffer_create();
    return true;
}

// With `pixels` 20 and an `emPerSize` of 0.73 the em is 14.6 pixels, handed to FreeType as 934
// sixty-fourths.
void ShapedFace::AddSize(ImFontAtlas& atlas, float pixels) {
    Impl& m = *_impl;
    if (!m.face) return;
    m.atlas = &atlas;
    // In 26.6 points at 72 dpi: a fractional em, so the pictures match the shaper's positions.
    FT_Set_Char_Size(m.face, 0, static_cast<FT_F26Dot6>(pixels * m.emPerSize * 64 + 0.5f), 72, 72);
    RasterSize size;
    size.pixels = pixels;
    // One slot for each glyph index, so Shape can look up by index; glyphs skipped below keep
    // `rect` at -1.
    size.glyphs.resize(static_cast<std::size_t>(m.face->num_glyphs));
    for (FT_Long g = 0; g < m.face->num_glyphs; ++g) {
        if (FT_Load_Glyph(m.face, static_cast<FT_UInt>(g), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
        const FT_Bitmap& bitmap = m.face->glyph->bitmap;
        if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        RasterGlyph& r = size.glyphs[static_cast<std::size_t>(g)];
        r.left = m.face->glyph->bitmap_left;
        r.top = m.face->glyph->bitmap_top;
        r.width = static_cast<int>(bitmap.width);
        r.rows = static_cast<int>(bitmap.rows);
        // FreeType reuses its glyph slot at the next load, so the picture is copied out now, row
        // by row because `pitch` may differ from the width.
        r.alpha.resize(static_cast<std::size_t>(r.width * r.rows));
        for (int y = 0; y < r.rows; ++y)
            std::memcpy(&r.alpha[static_cast<std::size_t>(y * r.width)], bitmap.buffer + y * bitmap.pitch, static_cast<std::size_t>(r.width));
        // Only an index comes back; the place is known once the atlas is built. A 10 by 12 picture
        // reserves 12 by 14.
        r.rect = atlas.AddCustomRectRegular(r.width + 2 * kPad, r.rows + 2 * kPad);
    }
    m.sizes.push_back(std::move(size));
    // Shape relies on this ascending order, both for the smallest size at the front and for the
    // last match being the nearest.
    std::sort(m.sizes.begin(), m.sizes.end(), [](const RasterSize& a, const RasterSize& b) { return a.pixels < b.pixels; });
}

void ShapedFace::CopyInto(ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // ImGui builds the atlas here if that has not happened yet, which gives the reserved
    // rectangles their places.
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    if (!pixels) return;
    for (RasterSize& size : _impl->sizes)
        for (RasterGlyph& g : size.glyphs) {
            if (g.rect < 0) continue;
            const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(g.rect);
            if (!rect || !rect->IsPacked()) {
                // Without a place in the atlas the glyph is not drawn, but Shape still gives its
                // advance.
                g.rect = -1;
                continue;
            }
            for (int y = 0; y < g.rows; ++y)
                std::memcpy(pixels + (rect->Y + kPad + y) * width + rect->X + kPad, &g.alpha[static_cast<std::size_t>(y * g.width)],
                            static_cast<std::size_t>(g.width));
        }
}

// `out` is emptied first, so an early return means no glyphs. Calls share one HarfBuzz buffer and
// must not overlap.
void ShapedFace::Shape(const char* begin, const char* end, float size, std::vector<ShapedGlyph>& out) const {
    Impl& m = *_impl;
    out.clear();
    if (!m.font || begin >= end || m.sizes.empty()) return;
    hb_buffer_clear_contents(m.buffer);
    hb_buffer_add_utf8(m.buffer, begin, static_cast<int>(end - begin), 0, static_cast<int>(end - begin));
    // Script and direction are read from the text just added, so this has to stand between adding
    // and shaping.
    hb_buffer_guess_segment_properties(m.buffer);
    hb_shape(m.font, m.buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(m.buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(m.buffer, &count);

    // The 5% slack prefers shrinking a little to enlarging a lot: with sizes 16 and 24, a request
    // for 23 takes 24, one for 22 takes 16.
    const RasterSize* raster = &m.sizes.front();
    for (const RasterSize& s : m.sizes)
        if (s.pixels <= size * 1.05f) raster = &s;
    // The shaper's numbers and the pictures need separate factors. At size 20, 0.73 and 1000
    // units, an advance of 600 is 8.76 pixels; a picture rastered at 16 is stretched by 1.25.
    const float units = size * m.emPerSize / static_cast<float>(m.unitsPerEm);  // font units to pixels
    const float scale = size / raster->pixels;                      // rastered pixels to pixels
    ImVec2 texel(1.0f / static_cast<float>(m.atlas->TexWidth), 1.0f / static_cast<float>(m.atlas->TexHeight));
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        // After shaping, HarfBuzz's `codepoint` holds a glyph index, no longer a character.
        g.glyph = info[i].codepoint;
        g.cluster = info[i].cluster;
        g.advance = static_cast<float>(position[i].x_advance) * units;
        if (g.glyph < raster->glyphs.size()) {
            const RasterGlyph& r = raster->glyphs[g.glyph];
            const ImFontAtlasCustomRect* rect = r.rect >= 0 ? m.atlas->GetCustomRectByIndex(r.rect) : nullptr;
            if (rect && rect->IsPacked()) {
                const float dx = static_cast<float>(position[i].x_offset) * units, dy = static_cast<float>(position[i].y_offset) * units;
                g.x0 = dx + static_cast<float>(r.left) * scale;
                // HarfBuzz's offset and FreeType's `top` both count upwards, while y here grows
                // downwards, so both are negated: a `top` of 12 at scale 1 starts at -12.
                g.y0 = -dy - static_cast<float>(r.top) * scale;
                g.x1 = g.x0 + static_cast<float>(r.width) * scale;
                g.y1 = g.y0 + static_cast<float>(r.rows) * scale;
                g.uv0 = ImVec2(static_cast<float>(rect->X + kPad) * texel.x, static_cast<float>(rect->Y + kPad) * texel.y);
                g.uv1 = ImVec2(static_cast<float>(rect->X + kPad + r.width) * texel.x, static_cast<float>(rect->Y + kPad + r.rows) * texel.y);
                g.visible = true;
            }
        }
        // Glyphs without a picture are kept too, since their advance still moves the pen.
        out.push_back(g);
    }
}

}  // namespace Tillwick::App
