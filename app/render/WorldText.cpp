// World texts.
#include "app/render/WorldText.h"

#include "app/TextLayout.h"
#include "app/TextShaping.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "platform/runtime/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::App {

using Engine::Vector3;

// Turns the scene's free-standing texts into coloured, textured triangles in world space.
// CollectWorldTexts copies what it needs from the Text components into items, and LayOutWorldText
// appends six vertices for each drawn glyph of one item; both add to their output and leave
// clearing it to the caller. Given a layout, the text is shaped and the layout's quads are used,
// otherwise the font's glyphs are walked directly. Both ways centre the line's height on the
// item's origin, mirror x and apply the item's placement last.
void LayOutWorldText(const ImFont& font, const WorldTextItem& item, std::vector<TextVertex>& out, const TextLayout* layout) {
    if (item.text.empty() || font.FontSize <= 0) return;
    // Capital letters fill about 0.7 of the font's size.
    const float scale = item.height / (font.FontSize * 0.7f);
    if (layout) {
        static TextShaper shaper;  // the world's texts are few and seldom change: its cache keeps them
        const std::string& shown = shaper.Shape(item.text, TextShaper::NeedsShaping(item.text));
        const TextBlock block = layout->Lay(shown, font.FontSize, 0);
        if (block.lines.empty()) return;
        // Only the first line is drawn; later ones are dropped.
        const TextLine& line = block.lines.front();
        const float x = item.alignment == 0 ? 0 : item.alignment == 1 ? -line.width * 0.5f : -line.width;
        const float top = font.FontSize * 0.5f;
        auto corner = [&](float fx, float fy, float u, float v) {
            Engine::Vector4 p = item.placement * Engine::Vector4(fx * scale, (top - fy) * scale, 0, 1);
            out.push_back({p.x, p.y, p.z, u, v, item.color.r, item.color.g, item.color.b, item.color.a});
        };
        for (const TextQuad& q : line.quads) {
            // Mirrored in x: the world's axes are left-handed, the screen's are not.
            const float x0 = -(x + q.p0.x), x1 = -(x + q.p1.x);
            // Two triangles share the diagonal from the first corner to the opposite one. Each
            // corner keeps its own texture coordinates, so the picture is mirrored along with the
            // position.
            corner(x0, q.p0.y, q.uv0.x, q.uv0.y);
            corner(x1, q.p0.y, q.uv1.x, q.uv0.y);
            corner(x1, q.p1.y, q.uv1.x, q.uv1.y);
            corner(x0, q.p0.y, q.uv0.x, q.uv0.y);
            corner(x1, q.p1.y, q.uv1.x, q.uv1.y);
            corner(x0, q.p1.y, q.uv0.x, q.uv1.y);
        }
        return;
    }
    // Alignment needs the whole width before the first glyph is placed, hence two passes. Both
    // must decode and skip characters alike, or centred text would drift.
    float width = 0;
    const char* end = item.text.data() + item.text.size();
    for (const char* s = item.text.data(); s < end;) {
        unsigned int c = 0;
        s += ImTextCharFromUtf8(&c, s, end);
        if (const ImFontGlyph* g = font.FindGlyph(static_cast<ImWchar>(c))) width += g->AdvanceX;
    }
    float x = item.alignment == 0 ? 0 : item.alignment == 1 ? -width * 0.5f : -width;
    // Font space runs down from the line's top; the text's plane runs up from its middle.
    const float top = font.FontSize * 0.5f;
    auto corner = [&](float fx, float fy, float u, float v) {
        Engine::Vector4 p = item.placement * Engine::Vector4(fx * scale, (top - fy) * scale, 0, 1);
        out.push_back({p.x, p.y, p.z, u, v, item.color.r, item.color.g, item.color.b, item.color.a});
    };
    for (const char* s = item.text.data(); s < end;) {
        unsigned int c = 0;
        s += ImTextCharFromUtf8(&c, s, end);
        const ImFontGlyph* g = font.FindGlyph(static_cast<ImWchar>(c));
        if (!g) continue;
        if (g->Visible) {
            // Mirrored in x: the world's axes are left-handed, the screen's are not.
            float x0 = -(x + g->X0), x1 = -(x + g->X1);
            corner(x0, g->Y0, g->U0, g->V0);
            corner(x1, g->Y0, g->U1, g->V0);
            corner(x1, g->Y1, g->U1, g->V1);
            corner(x0, g->Y0, g->U0, g->V0);
            corner(x1, g->Y1, g->U1, g->V1);
            corner(x0, g->Y1, g->U0, g->V1);
        }
        // Outside the visibility test, so that a space still moves the pen.
        x += g->AdvanceX;
    }
}

void CollectWorldTexts(Engine::Runtime& runtime, std::vector<WorldTextItem>& out) {
    for (Engine::Text* text : runtime.FindObjectsOfType<Engine::Text>()) {
        Engine::GameObject* o = text->gameObject();
        // An object with a RectTransform is passed over, which leaves the texts placed by a plain
        // transform.
        if (text->text.empty() || o->GetComponent<Engine::RectTransform>()) continue;
        WorldTextItem item;
        item.placement = o->transform.localToWorldMatrix();
        item.text = text->text;
        // A font size of 200 gives capitals 0.2 high in the object's own space, before its scale.
        item.height = text->fontSize * 0.001f;
        item.color = text->color;
        // Whatever is neither left nor right counts as centred.
        item.alignment = text->alignment == Engine::TextAlignment::Left ? 0 : text->alignment == Engine::TextAlignment::Right ? 2 : 1;
        out.push_back(std::move(item));
    }
}

}  // namespace Tillwick::App
