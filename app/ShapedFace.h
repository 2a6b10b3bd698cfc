// One font shaped with HarfBuzz and drawn from glyphs we raster with FreeType into ImGui's
// atlas: for Thai, whose glyphs change with their neighbours (marks stacked above and below a
// consonant, a tone mark moved aside from a tall consonant, a descender cut under a lower
// vowel), which ImGui's one-glyph-per-character drawing cannot show.
#pragma once

#include <imgui.h>

#include <memory>
#include <string>
#include <vector>

namespace Tillwick::App {

// One glyph of a shaped run, in pixels at the size asked for: where its picture goes relative
// to the pen on the baseline (y down), and how far the pen moves after it.
struct ShapedGlyph {
    unsigned glyph = 0;
    unsigned cluster = 0;  // byte offset in the run of the character it came from
    float advance = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ImVec2 uv0, uv1;
    bool visible = false;
};

class ShapedFace {
public:
    ShapedFace();
    ~ShapedFace();
    ShapedFace(const ShapedFace&) = delete;
    ShapedFace& operator=(const ShapedFace&) = delete;

    // Opens the font file; false when it cannot be read. A size asked for later is `emPerSize`
    // of an em, as the HUD's other fonts are (ImGui sizes a font from ascender to descender).
    bool Load(const std::string& file, float emPerSize = 1);
    // A font file's em over its ascender-to-descender height; 0 when it cannot be read.
    static float EmPerSize(const std::string& file);
    // Rasters every glyph of the font at `pixels` and reserves its place in the atlas; call
    // before the atlas is built, once per size.
    void AddSize(ImFontAtlas& atlas, float pixels);
    // Copies the rastered glyphs into the built atlas's pixels (before the texture is made).
    void CopyInto(ImFontAtlas& atlas);

    // Shapes a run of one script (UTF-8) at `size` pixels, drawing from the rastered size
    // nearest below it (or the smallest).
    void Shape(const char* begin, const char* end, float size, std::vector<ShapedGlyph>& out) const;
    bool loaded() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Tillwick::App
