// Lays out the HUD's texts as glyph quads and draws them: ImGui's glyphs for most scripts,
// HarfBuzz-shaped runs for Thai, lines broken at spaces to a width (or between clusters when a
// word alone is wider), each line aligned on its own. Measuring and drawing share the layout,
// so a text measured to fit is drawn as measured.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

namespace Tillwick::App {

class ShapedFace;

enum class TextAlign { Left, Centre, Right };

struct TextQuad {
    ImVec2 p0, p1, uv0, uv1;
};

struct TextLine {
    float width = 0;
    std::vector<TextQuad> quads;  // relative to the line's top left
};

struct TextBlock {
    std::vector<TextLine> lines;
    float lineHeight = 0;
    float width() const;
    float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

class TextLayout {
public:
    // `fonts`: the merged fonts smallest first; `thai` may be null (Thai then draws unshaped).
    TextLayout(const std::vector<ImFont*>& fonts, const ShapedFace* thai) : _fonts(fonts), _thai(thai) {}

    // The size a text is drawn at: Arabic never below the size at which its letters stand 14
    // pixels tall, whatever the layout asks.
    static float ReadableSize(const std::string& visual, float size);
    static bool HasArabic(const std::string& visual);
    static bool HasThai(const std::string& visual);

    // `visual` is in display order (Arabic already reordered and joined); `wrap` <= 0 keeps
    // each line whole; a right-to-left paragraph begins at the display order's end.
    TextBlock Lay(const std::string& visual, float size, float wrap, bool rightToLeft = false) const;
    // The block in a box `width` wide from `topLeft`, each line aligned in it.
    void Draw(ImDrawList& draw, const TextBlock& block, ImVec2 topLeft, float width, TextAlign align, ImU32 colour) const;
    ImTextureID texture() const;

private:
    ImFont* FontFor(float size) const;

    std::vector<ImFont*> _fonts;
    const ShapedFace* _thai;
};

}  // namespace Tillwick::App
