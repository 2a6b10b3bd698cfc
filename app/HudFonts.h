// The HUD's fonts: Noto for every script the languages use, merged into one font per size,
// with an atlas of exactly the glyphs the localisation files hold.
#pragma once

#include <imgui.h>

#include <memory>
#include <vector>

#include "app/ShapedFace.h"

namespace Tillwick::Engine {
class Localizer;
}

namespace Tillwick::App {

struct HudFonts {
    ImFont* body = nullptr;   // 20 px
    ImFont* large = nullptr;  // 34 px
    ImFont* title = nullptr;  // 72 px, Latin only
    std::vector<ImFont*> sizes;  // the merged fonts, smallest first, for the canvas
    ImVector<ImWchar> glyphRanges;  // must outlive the atlas's build
    std::unique_ptr<ShapedFace> thai;  // shaped by HarfBuzz, its glyphs in the same atlas
};

// Adds the fonts to the atlas; without the system fonts, ImGui's own.
void LoadHudFonts(ImFontAtlas& atlas, const Engine::Localizer* localizer, HudFonts& out);
// Builds the atlas and puts the shaped faces' glyphs into it; before the texture is made.
void FinishHudFonts(ImFontAtlas& atlas, HudFonts& fonts);

}  // namespace Tillwick::App
