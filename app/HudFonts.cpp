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

// The em of a font face as a share of the size ImGui gives it (ascender to descender).
float EmPerSize(const std::string& file) { return ShapedFace::EmPerSize(file); }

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
    // ImGui sizes a font from its ascender to its descender, and Arabic's and Thai's reach
    // much further than Latin's: merged at the same size their letters came out at 0.64 and
    // 0.9 of the Latin em. Each is merged larger so that every script has the same em.
    const float latinSpan = EmPerSize(latin);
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
            const float span = m.fontNo == 0 ? EmPerSize(m.file) : 0;
            const float merged = span > 0 && latinSpan > 0 ? size * latinSpan / span : size;
            atlas.AddFontFromFileTTF(m.file.c_str(), merged, &config, out.glyphRanges.Data);
        }
        return font;
    };
    out.body = load(20.0f);
    out.large = load(34.0f);
    out.sizes = {out.body, out.large, load(52.0f)};
    out.title = atlas.AddFontFromFileTTF(latin.c_str(), 72.0f);
    // Thai marks stack and move with their neighbours: every glyph of the font at each size,
    // for HarfBuzz to choose from.
    auto thai = std::make_unique<ShapedFace>();
    if (thai->Load(std::string(kNoto) + "NotoSansThai-Regular.ttf", latinSpan > 0 ? latinSpan : 1)) {
        for (float size : {20.0f, 34.0f, 52.0f}) thai->AddSize(atlas, size);
        out.thai = std::move(thai);
    }
}

void FinishHudFonts(ImFontAtlas& atlas, HudFonts& fonts) {
    atlas.Build();
    if (fonts.thai) fonts.thai->CopyInto(atlas);
}

}  // namespace Tillwick::App
