// Thai as HarfBuzz shapes it and the HUD lays it out: vowels and tone marks stacked above and
// below their consonant, a tone mark moved aside from a tall consonant, a descender cut under a
// lower vowel, clusters kept whole across a line break; and Arabic never drawn too small.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>

#include "app/HudFonts.h"
#include "app/ShapedFace.h"
#include "app/TextLayout.h"
#include "app/TextShaping.h"

using namespace Tillwick::App;

namespace {

constexpr const char* kThaiFont = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf";

class ThaiShaping : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kThaiFont)) GTEST_SKIP() << "no Noto Sans Thai";
        ImGui::CreateContext();
        LoadHudFonts(*ImGui::GetIO().Fonts, nullptr, fonts);
        FinishHudFonts(*ImGui::GetIO().Fonts, fonts);
        ASSERT_TRUE(fonts.thai && fonts.thai->loaded());
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
    }
    std::vector<ShapedGlyph> Shape(const std::string& text, float size = 34) {
        std::vector<ShapedGlyph> out;
        fonts.thai->Shape(text.data(), text.data() + text.size(), size, out);
        return out;
    }
    HudFonts fonts;
};

TEST_F(ThaiShaping, SaraAmSplitsAndItsRingGoesUnderTheToneMark) {
    // น้ำ: the ring of sara am goes over the consonant, the tone mark above the ring, the
    // vowel's tail after it; all one cluster.
    auto g = Shape("น้ำ");
    ASSERT_EQ(g.size(), 4u);
    for (const ShapedGlyph& x : g) EXPECT_EQ(x.cluster, 0u);
    EXPECT_FLOAT_EQ(g[1].advance, 0);
    EXPECT_FLOAT_EQ(g[2].advance, 0);
    EXPECT_LT(g[2].y1, g[1].y1) << "the tone mark stands over the ring";
    EXPECT_LT(g[1].y1, g[0].y0 + 2) << "the ring sits above the consonant";
    EXPECT_GT(g[3].advance, 0);
}

TEST_F(ThaiShaping, MarksStackAboveAndBelowTheirConsonant) {
    auto alone = Shape("ก่");   // a tone mark straight over the consonant
    auto raised = Shape("กิ่");  // the same tone mark over an upper vowel
    auto below = Shape("กุ");   // a lower vowel
    ASSERT_EQ(alone.size(), 2u);
    ASSERT_EQ(raised.size(), 3u);
    ASSERT_EQ(below.size(), 2u);
    EXPECT_LT(raised[2].y1, alone[1].y1 - 2) << "over the vowel the tone mark rises";
    EXPECT_LT(raised[1].y1, raised[0].y0 + 2) << "the vowel is above the consonant";
    EXPECT_GT(below[1].y0, below[0].y1 - 2) << "the lower vowel hangs under the consonant";
    for (auto* run : {&alone, &raised, &below})
        for (std::size_t i = 1; i < run->size(); ++i) {
            EXPECT_FLOAT_EQ((*run)[i].advance, 0) << "marks take no room on the line";
            EXPECT_LT((*run)[i].x0, 0) << "marks sit back over the consonant";
        }
}

TEST_F(ThaiShaping, TallConsonantsMoveTheirMarksAndLowerVowelsCutDescenders) {
    auto plain = Shape("ก่"), tall = Shape("ป่");
    ASSERT_EQ(tall.size(), 2u);
    // ป's stem rises at its right: its tone mark moves left of where ก's sits.
    EXPECT_LT(tall[1].x1 - tall[0].advance, plain[1].x1 - plain[0].advance - 1);
    auto whole = Shape("ฐ"), cut = Shape("ฐุ");
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_NE(cut[0].glyph, whole[0].glyph) << "under a lower vowel ฐ loses its tail";
    EXPECT_LT(cut[0].y1, whole[0].y1 - 2);
}

TEST_F(ThaiShaping, LinesBreakBetweenClustersNeverInsideOne) {
    TextLayout layout(fonts.sizes, fonts.thai.get());
    std::string text;
    for (int i = 0; i < 12; ++i) text += "กิ่";  // three glyphs a cluster, no spaces
    const TextBlock one = layout.Lay(text, 20, 0);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_EQ(one.lines[0].quads.size(), 36u);
    const TextBlock wrapped = layout.Lay(text, 20, one.width() / 3.5f);
    ASSERT_GE(wrapped.lines.size(), 4u);
    for (const TextLine& line : wrapped.lines) {
        EXPECT_EQ(line.quads.size() % 3, 0u) << "a line holds whole clusters";
        EXPECT_LE(line.width, one.width() / 3.5f + 0.01f);
    }
}

// Thai has no spaces between its words, only between phrases: a line breaks at a space where
// one fits, so a word is not cut in two while a phrase fits its line whole.
TEST_F(ThaiShaping, AThaiPhraseThatFitsItsLineIsNotCutBetweenClusters) {
    TextLayout layout(fonts.sizes, fonts.thai.get());
    const std::string first = "ยินดีต้อนรับสู่ร้านใหม่ของคุณ", second = "มาเตรียมร้านให้พร้อม";
    const float firstWidth = layout.Lay(first, 20, 0).width(), secondWidth = layout.Lay(second, 20, 0).width();
    const float wrap = std::max(firstWidth, secondWidth) + 40;  // room for a few clusters more
    ASSERT_LT(wrap, layout.Lay(first + " " + second, 20, 0).width()) << "the two phrases need two lines";
    const TextBlock block = layout.Lay(first + " " + second, 20, wrap);
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_NEAR(block.lines[0].width, firstWidth, 0.01f);
    EXPECT_NEAR(block.lines[1].width, secondWidth, 0.01f);
}

TEST_F(ThaiShaping, WordsAroundThaiStillBreakAtSpaces) {
    TextLayout layout(fonts.sizes, fonts.thai.get());
    const TextBlock block = layout.Lay("Store ร้านค้า open", 20, 0);
    ASSERT_EQ(block.lines.size(), 1u);
    const TextBlock wrapped = layout.Lay("Store ร้านค้า open", 20, block.width() * 0.6f);
    EXPECT_GE(wrapped.lines.size(), 2u);
    EXPECT_LT(wrapped.width(), block.width());
}

// A right-to-left paragraph comes in display order: its first word is the rightmost, so its
// first line must be the display order's end.
TEST_F(ThaiShaping, RightToLeftParagraphsWrapFromTheirFirstWord) {
    TextLayout layout(fonts.sizes, fonts.thai.get());
    const std::string display = "iii WWWWWW mm";  // read right to left: mm, WWWWWW, iii
    auto width = [&](const char* word) { return layout.Lay(word, 20, 0).width(); };
    const TextBlock block = layout.Lay(display, 20, width("WWWWWW") + 1, true);
    ASSERT_EQ(block.lines.size(), 3u);
    EXPECT_FLOAT_EQ(block.lines[0].width, width("mm"));
    EXPECT_FLOAT_EQ(block.lines[1].width, width("WWWWWW"));
    EXPECT_FLOAT_EQ(block.lines[2].width, width("iii"));
    const TextBlock two = layout.Lay(display, 20, width("WWWWWW mm") + 1, true);
    ASSERT_EQ(two.lines.size(), 2u);
    EXPECT_FLOAT_EQ(two.lines[0].width, width("WWWWWW mm"));
    const TextBlock ltr = layout.Lay(display, 20, width("iii WWWWWW") + 1);
    ASSERT_EQ(ltr.lines.size(), 2u);
    EXPECT_FLOAT_EQ(ltr.lines[0].width, width("iii WWWWWW"));
}

// The line's ink, from its tallest letter's top to its lowest descender.
TEST_F(ThaiShaping, ArabicIsNeverDrawnUnderFourteenPixelsHigh) {
    TextLayout layout(fonts.sizes, fonts.thai.get());
    TextShaper shaper;
    const std::string shown = shaper.Shape("السعر الجديد", true);  // "the new price": tall letters and descenders
    for (float asked : {10.0f, 14.0f, 17.0f, 20.0f, 28.0f}) {
        const float size = TextLayout::ReadableSize(shown, asked);
        EXPECT_GE(size, asked);
        const TextBlock block = layout.Lay(shown, size, 0);
        ASSERT_EQ(block.lines.size(), 1u);
        float top = 1e9f, bottom = -1e9f;
        for (const TextQuad& q : block.lines[0].quads) top = std::min(top, q.p0.y), bottom = std::max(bottom, q.p1.y);
        EXPECT_GE(bottom - top, 14.0f) << "asked " << asked;
    }
    EXPECT_FLOAT_EQ(TextLayout::ReadableSize("Open", 14), 14) << "other scripts keep their size";
}

}  // namespace
