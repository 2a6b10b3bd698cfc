// Texts in the world: price tags, the register's display, box contents, the shop sign.
// A widget Text on an object without a RectTransform is drawn on that object's own plane
// (x and y), upright along its +y, read left to right from its +z side, centred on its
// origin, its capital letters `fontSize` millimetres tall (times the object's scale). The glyphs come
// from the HUD's font atlas, so every language the HUD can show reads here too.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/Math.h"

struct ImFont;

namespace Tillwick::Engine {
class Runtime;
}

namespace Tillwick::App {

class TextLayout;

struct TextVertex {
    float x, y, z, u, v, r, g, b, a;
};

struct WorldTextItem {
    Engine::Matrix4 placement{1.0f};  // origin and axes of the text's plane
    std::string text;
    float height = 0.03f;  // metres, of a capital letter
    Engine::Color color = Engine::kWhite;
    int alignment = 1;     // 0 left, 1 centre, 2 right of the origin
};

// The glyph quads of `item` in world space, from `font`'s atlas; with the HUD's `layout`, laid
// out as the HUD lays out its texts (Arabic joined right to left, Thai shaped).
void LayOutWorldText(const ImFont& font, const WorldTextItem& item, std::vector<TextVertex>& out, const TextLayout* layout = nullptr);
// Every world text in the running scene.
void CollectWorldTexts(Engine::Runtime& runtime, std::vector<WorldTextItem>& out);

}  // namespace Tillwick::App
