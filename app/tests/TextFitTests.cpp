// Every localised text of the HUD fits its box at the authored layout, in every language,
// measured with the fonts the desktop draws them with.
#include <gtest/gtest.h>
#include <imgui.h>

#include "app/HudFonts.h"
#include "app/TextLayout.h"
#include "app/TextShaping.h"
#include "catalogue/ItemManager.h"
#include "platform/runtime/GameObject.h"
#include "platform/services/HeadlessServices.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"
#include "scene/GameScene.h"
#include "ui/UIManager.h"

using namespace Tillwick;

namespace {

// The box a text takes as the HUD draws it: its own layout, Arabic at its readable size.
ImVec2 Extent(const App::TextLayout& layout, const std::string& shown, float fontSize, float wrap, bool rightToLeft = false) {
    // A wrap of 0 keeps the text on one line, so x is then its full unbroken width; a wrap above 0
    // trades width for more lines and y grows. The direction matters only when wrapping, where it
    // decides which end of the shown text fills the first line.
    const App::TextBlock block = layout.Lay(shown, App::TextLayout::ReadableSize(shown, fontSize), wrap, rightToLeft);
    return ImVec2(block.width(), block.height());
}

// Texts that are too large are gathered in tooWide and reported at the end, so one run lists the
// misfits of all the languages instead of stopping at the first.
TEST(TextFit, EveryLocalisedTextFitsItsBoxInEveryLanguage) {
    Engine::HeadlessPlatform platform;
    Engine::Runtime runtime(platform.services(), 1);
    Quillfen::GameSceneOptions options;
    options.assets = Quillfen::DefaultAssetsFolder();
    Quillfen::GameScene scene = Quillfen::BuildGameScene(runtime, options);
    // The HUD and the localizer are looked up only after these two steps; the assert below ends
    // the test if either, or the HUD's canvas, is absent.
    runtime.StepFrames(2, 1.0f / 60.0f);
    auto* hud = Quillfen::UIManager::Instance();
    auto* localizer = Engine::Localizer::Instance();
    ASSERT_TRUE(hud && hud->canvas && localizer);

    ImGui::CreateContext();
    App::HudFonts fonts;
    // The order is fixed: a context must exist before GetIO, the faces are loaded, then finished,
    // and only then is the atlas expected to be built.
    LoadHudFonts(*ImGui::GetIO().Fonts, localizer, fonts);
    App::FinishHudFonts(*ImGui::GetIO().Fonts, fonts);
    ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
    // The layout is handed a bare pointer to the Thai face, so fonts is declared before it and
    // outlives it.
    const App::TextLayout layout(fonts.sizes, fonts.thai.get());
    App::TextShaper shaper;

    // The product names show on the price card's name line.
    std::vector<std::string> productNames;
    for (auto& item : scene.items->product.items) productNames.push_back(item.name);
    Engine::Localize* nameLine = hud->tagItemNameText;

    std::vector<std::string> tooWide;
    int measured = 0;
    for (auto& table : localizer->languages()) {
        localizer->SetCurrentLanguage(table.name);
        // Objects with no text, no rectangle or an empty string are passed over and not counted in
        // measured, which keeps the count at the end honest.
        auto measure = [&](Engine::GameObject* o, const std::string& what) {
            auto* text = o->GetComponent<Engine::Text>();
            auto* rect = o->GetComponent<Engine::RectTransform>();
            if (!text || !rect || text->text.empty()) return;
            float box = rect->LayoutRect(hud->canvas->referenceSize).width;
            const std::string& shown = shaper.Shape(text->text, text->rightToLeft);
            ++measured;
            float width = Extent(layout, shown, text->fontSize, 0).x;
            // One unit of slack absorbs rounding: in a box of 200, a width of 200.9 passes and
            // 201.5 is reported as "201 > 200", both numbers being cut to whole units.
            if (width > box + 1)
                tooWide.push_back(table.name + ": " + what + " \"" + text->text + "\" " + std::to_string(int(width)) + " > " + std::to_string(int(box)));
        };
        for (Engine::GameObject* o : hud->canvas->widgets())
            if (o->GetComponent<Engine::Localize>() && o->name != "NollyText") measure(o, o->name);  // the bubble wraps: below
        // The assistant's urgent sentences may take two lines of their box.
        for (const char* term : {"Onboarding30", "Onboarding31", "Onboarding34"}) {
            hud->urgentAlertText->SetTerm(term);
            auto* text = hud->urgentAlertText->gameObject()->GetComponent<Engine::Text>();
            Engine::Rect box = hud->urgentAlertText->gameObject()->GetComponent<Engine::RectTransform>()->LayoutRect(hud->canvas->referenceSize);
            const std::string& shown = shaper.Shape(text->text, text->rightToLeft);
            ImVec2 size = Extent(layout, shown, text->fontSize, box.width);
            ++measured;
            // Only the height is compared, since wrapping at the box's width turns surplus length
            // into further lines.
            if (size.y > box.height + 1)
                tooWide.push_back(table.name + ": " + term + " takes " + std::to_string(int(size.y)) + " > " + std::to_string(int(box.height)));
        }
        for (const std::string& name : productNames) {
            // The product's name serves as the localisation term, so the line shows its
            // translation; measure then takes it unwrapped, on a single line.
            nameLine->SetTerm(name);
            measure(nameLine->gameObject(), "product name");
        }
        // Nolly's sentences wrap inside the bubble's text box, counters at their widest.
        if (Engine::GameObject* bubbleText = hud->canvas->Find("NollyText")) {
            auto* local = bubbleText->GetComponent<Engine::Localize>();
            auto* text = bubbleText->GetComponent<Engine::Text>();
            Engine::Rect box = bubbleText->GetComponent<Engine::RectTransform>()->LayoutRect(hud->canvas->referenceSize);
            // The parameters are set before the first term, so the sentences are measured with
            // these values filled in.
            local->SetParameterValue("CUSTOMER", "5");
            local->SetParameterValue("MAX", "5");
            // The desktop's sentences name the keys: arrow keys and Return are the longest names.
            local->SetParameterValue("MOVE", "Up/Left/Down/Right");
            local->SetParameterValue("ACT", "Return");
            std::vector<std::string> terms;
            // From 13 to 34 inclusive is 22 terms, and the three desktop variants make 25 a
            // language. Terms 30, 31 and 34 were measured above too, but against the urgent
            // alert's box.
            for (int i = 13; i <= 34; ++i) terms.push_back("Onboarding" + std::to_string(i));
            for (const char* desktop : {"Onboarding14Desktop", "Onboarding15Desktop", "Onboarding24Desktop"}) terms.push_back(desktop);
            for (const std::string& term : terms) {
                local->SetTerm(term);
                const std::string& shown = shaper.Shape(text->text, text->rightToLeft);
                // The direction is passed on here because these sentences wrap, and a
                // right-to-left one must break from its other end.
                ImVec2 size = Extent(layout, shown, text->fontSize, box.width, text->rightToLeft);
                ++measured;
                if (size.y > box.height + 1 || size.x > box.width + 1)
                    tooWide.push_back(table.name + ": bubble " + term + " takes " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)) +
                                      " > " + std::to_string(int(box.width)) + "x" + std::to_string(int(box.height)));
            }
        } else {
            ADD_FAILURE() << "no assistant bubble";
        }
    }
    // Every language's texts were measured with real glyphs, not skipped.
    EXPECT_GT(measured, 13 * 60);
    // The lookup without fallback gives null for a missing character; the ordinary one would give
    // a substitute glyph, and the widths above would then be those of the substitute.
    for (ImWchar c : {0x6570, 0x0E01, 0xFE8D, 0x0414, 0xAC00})  // Chinese, Thai, Arabic, Cyrillic, Hangul
        EXPECT_NE(fonts.body->FindGlyphNoFallback(c), nullptr) << "no glyph " << c;
    // The context owns the font atlas and frees it here, so the glyph checks have to come before.
    ImGui::DestroyContext();
    runtime.FlushTasks();
    for (auto& line : tooWide) ADD_FAILURE() << line;
}

}  // namespace
