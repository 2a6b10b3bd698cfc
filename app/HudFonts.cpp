// Font loading for the HUD.
#include "app/HudFonts.h"

#include <filesystem>
#include <string>

#include "platform/widgets/Localization.h"

namespace Tillwick::App {

namespace {

constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

bool Exists(const std::string& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

// Every character the languages use, so the atlas holds exactly the glyphs the game draws:
// the CJK fonts alone hold tens of thousands.
void CollectGlyphs(ImFontAtlas& atlas, const Engine::Localizer* localizer, ImVector<ImWchar>& ranges) {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas.GetGlyphRangesDefault());
    if (localizer)
        for (auto& table : localizer->languages())
            for (auto& [term, text] : table.terms) builder.AddText(text.c_str());
    // Arabic joins into its presentation forms before it is drawn.
    static const ImWchar presentationForms[] = {0xFB50, 0xFDFF, 0xFE70, 0xFEFF, 0};
    builder.AddRanges(presentationForms);
    builder.BuildRanges(&ranges);
}

}  // namespace

void LoadHudFonts(ImFontAtlas& atlas, const Engine::Localizer* localizer, HudFonts& out) {
    std::string latin = std::string(kNoto) + "NotoSans-Regular.ttf";
    if (!Exists(latin)) latin = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!Exists(latin)) {
        out.body = out.large = out.title = atlas.AddFontDefault();
        out.sizes = {out.body};
        return;
    }
    CollectGlyphs(atlas, localizer, out.glyphRanges);
    struct Merge { std::string file; int fontNo; };
    const Merge merges[] = {{std::string(kNoto) + "NotoSansArabic-Regular.ttf", 0},
                            {std::string(kNoto) + "NotoSansThai-Regular.ttf", 0},
                            {kNotoCjk, 2}};  // the Simplified Chinese face of the collection
    auto load = [&](float size) {
        ImFont* font = atlas.AddFontFromFileTTF(latin.c_str(), size, nullptr, out.glyphRanges.Data);
        for (const Merge& m : merges) {
            if (!Exists(m.file)) continue;
            ImFontConfig config;
            config.MergeMode = true;
            config.FontNo = m.fontNo;
            atlas.AddFontFromFileTTF(m.file.c_str(), size, &config, out.glyphRanges.Data);
        }
        return font;
    };
    out.body = load(20.0f);
    out.large = load(34.0f);
    out.sizes = {out.body, out.large, load(52.0f)};
    out.title = atlas.AddFontFromFileTTF(latin.c_str(), 72.0f);
}

}  // namespace Tillwick::App
