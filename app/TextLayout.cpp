// Words, runs and lines.
#include "app/TextLayout.h"

#include <imgui_internal.h>

#include <algorithm>

#include "app/ShapedFace.h"

namespace Tillwick::App {

namespace {

// A HUD size is ImGui's: Noto Sans from ascender to descender, so its em is 0.73 of it, and
// Arabic is merged at the same em. Arabic letters are small for their em; a line of them (tall
// letters to descenders) takes about one em: 14 px from a size of 19.5.
constexpr float kArabicLeastSize = 19.5f;

bool IsThai(unsigned c) { return c >= 0x0E00 && c <= 0x0E7F; }
bool IsArabic(unsigned c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

template <class Test>
bool Any(const std::string& s, Test test) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        unsigned c = 0;
        p += ImTextCharFromUtf8(&c, p, end);
        if (test(c)) return true;
    }
    return false;
}

// A piece that stays together on a line: one glyph, or one cluster of a shaped run; words
// are the pieces between spaces.
struct Piece {
    float advance = 0;
    std::vector<TextQuad> quads;  // relative to the pen at the line's top
    bool space = false, newline = false;
    bool breakBefore = false;  // the piece starts a word
    // A Thai cluster inside a phrase: Thai puts no spaces between its words, so a phrase too
    // long for its line breaks between clusters, but only then (we have no word list).
    bool softBreak = false;
};

}  // namespace

float TextBlock::width() const {
    float w = 0;
    for (const TextLine& l : lines) w = std::max(w, l.width);
    return w;
}

bool TextLayout::HasArabic(const std::string& visual) { return Any(visual, IsArabic); }
bool TextLayout::HasThai(const std::string& visual) { return Any(visual, IsThai); }

float TextLayout::ReadableSize(const std::string& visual, float size) {
    return HasArabic(visual) ? std::max(size, kArabicLeastSize) : size;
}

ImFont* TextLayout::FontFor(float size) const {
    ImFont* best = _fonts.empty() ? ImGui::GetFont() : _fonts.front();
    for (ImFont* f : _fonts)
        if (f && f->FontSize <= size * 1.05f) best = f;
    return best;
}

ImTextureID TextLayout::texture() const {
    ImFont* f = FontFor(20);
    return f && f->ContainerAtlas ? f->ContainerAtlas->TexID : ImGui::GetIO().Fonts->TexID;
}

TextBlock TextLayout::Lay(const std::string& visual, float size, float wrap, bool rightToLeft) const {
    TextBlock block;
    ImFont* font = FontFor(size);
    if (!font) return block;
    const float scale = size / font->FontSize;
    const float baseline = font->Ascent * scale;
    block.lineHeight = font->FontSize * scale;

    std::vector<Piece> pieces;
    std::vector<ShapedGlyph> shaped;
    const char* p = visual.data();
    const char* end = p + visual.size();
    bool wordStart = true;
    while (p < end) {
        unsigned c = 0;
        const char* at = p;
        int n = ImTextCharFromUtf8(&c, p, end);
        if (n <= 0) break;
        if (IsThai(c) && _thai && _thai->loaded()) {
            const char* runEnd = at;
            while (runEnd < end) {
                unsigned d = 0;
                int m = ImTextCharFromUtf8(&d, runEnd, end);
                if (m <= 0 || !IsThai(d)) break;
                runEnd += m;
            }
            _thai->Shape(at, runEnd, size, shaped);
            // Glyphs of one cluster move together; the phrase is one word between spaces.
            unsigned cluster = ~0u;
            for (const ShapedGlyph& g : shaped) {
                if (g.cluster != cluster || pieces.empty()) {
                    Piece piece;
                    piece.breakBefore = wordStart;
                    piece.softBreak = !wordStart;
                    wordStart = false;
                    pieces.push_back(piece);
                    cluster = g.cluster;
                }
                Piece& piece = pieces.back();
                if (g.visible)
                    piece.quads.push_back({ImVec2(piece.advance + g.x0, baseline + g.y0), ImVec2(piece.advance + g.x1, baseline + g.y1), g.uv0, g.uv1});
                piece.advance += g.advance;
            }
            p = runEnd;
            continue;
        }
        p += n;
        Piece piece;
        if (c == '\n') {
            piece.newline = true;
            pieces.push_back(piece);
            wordStart = true;
            continue;
        }
        if (c == '\r') continue;
        const ImFontGlyph* g = font->FindGlyph(static_cast<ImWchar>(c));
        if (!g) continue;
        piece.advance = g->AdvanceX * scale;
        piece.space = c == ' ' || c == 0x3000;
        // CJK text has no spaces: any character may start a line.
        piece.breakBefore = wordStart || (c >= 0x2E80 && c <= 0x9FFF);
        wordStart = piece.space;
        if (g->Visible) piece.quads.push_back({ImVec2(g->X0 * scale, g->Y0 * scale), ImVec2(g->X1 * scale, g->Y1 * scale), ImVec2(g->U0, g->V0), ImVec2(g->U1, g->V1)});
        pieces.push_back(std::move(piece));
    }

    // Words: pieces between spaces and break points, each with the spaces before it.
    struct Word {
        std::size_t begin = 0, end = 0;
        float width = 0, gap = 0;  // gap: the spaces before it, dropped where a line breaks
    };
    std::vector<std::vector<Word>> paragraphs(1);
    float gap = 0;
    for (std::size_t i = 0; i < pieces.size();) {
        if (pieces[i].newline) {
            paragraphs.emplace_back();
            gap = 0;
            ++i;
        } else if (pieces[i].space) {
            gap += pieces[i].advance;
            ++i;
        } else {
            Word w{i, i, 0, gap};
            do w.width += pieces[w.end++].advance;
            while (w.end < pieces.size() && !pieces[w.end].space && !pieces[w.end].newline && !pieces[w.end].breakBefore);
            paragraphs.back().push_back(w);
            gap = 0;
            i = w.end;
        }
    }
    // A word wider than the line (a long Thai phrase) is broken between its clusters, each part
    // as long as fits.
    if (wrap > 0)
        for (std::vector<Word>& words : paragraphs) {
            std::vector<Word> parts;
            for (const Word& w : words) {
                if (w.width <= wrap) {
                    parts.push_back(w);
                    continue;
                }
                Word part{w.begin, w.begin, 0, w.gap};
                for (std::size_t k = w.begin; k < w.end; ++k) {
                    if (k > part.begin && pieces[k].softBreak && part.width + pieces[k].advance > wrap) {
                        parts.push_back(part);
                        part = Word{k, k, 0, 0};
                    }
                    part.width += pieces[k].advance;
                    part.end = k + 1;
                }
                parts.push_back(part);
            }
            words = std::move(parts);
        }
    auto emit = [&](const std::vector<Word>& words, std::size_t from, std::size_t to) {
        TextLine& line = block.lines.emplace_back();
        for (std::size_t k = from; k < to; ++k) {
            if (k > from) line.width += words[k].gap;
            for (std::size_t p = words[k].begin; p < words[k].end; ++p) {
                for (const TextQuad& q : pieces[p].quads)
                    line.quads.push_back({ImVec2(q.p0.x + line.width, q.p0.y), ImVec2(q.p1.x + line.width, q.p1.y), q.uv0, q.uv1});
                line.width += pieces[p].advance;
            }
        }
    };
    for (const std::vector<Word>& words : paragraphs) {
        if (words.empty()) {
            block.lines.emplace_back();
            continue;
        }
        if (!rightToLeft) {
            // Greedy from the first word: one that does not fit starts the next line.
            std::size_t from = 0;
            float width = words[0].width;
            for (std::size_t k = 1; k < words.size(); ++k) {
                if (wrap > 0 && width + words[k].gap + words[k].width > wrap) {
                    emit(words, from, k);
                    from = k;
                    width = words[k].width;
                } else {
                    width += words[k].gap + words[k].width;
                }
            }
            emit(words, from, words.size());
        } else {
            // Display order runs right to left: the paragraph's first word is the last one here,
            // so lines fill from the end and each keeps its words' display order.
            std::vector<std::pair<std::size_t, std::size_t>> ranges;
            std::size_t to = words.size();
            float width = words[to - 1].width;
            for (std::size_t k = to - 1; k-- > 0;) {
                if (wrap > 0 && width + words[k + 1].gap + words[k].width > wrap) {
                    ranges.push_back({k + 1, to});
                    to = k + 1;
                    width = words[k].width;
                } else {
                    width += words[k + 1].gap + words[k].width;
                }
            }
            ranges.push_back({0, to});
            for (auto [from, end] : ranges) emit(words, from, end);
        }
    }
    return block;
}

void TextLayout::Draw(ImDrawList& draw, const TextBlock& block, ImVec2 topLeft, float width, TextAlign align, ImU32 colour) const {
    std::size_t quads = 0;
    for (const TextLine& l : block.lines) quads += l.quads.size();
    if (quads == 0) return;
    draw.PushTextureID(texture());
    draw.PrimReserve(static_cast<int>(quads * 6), static_cast<int>(quads * 4));
    float y = topLeft.y;
    for (const TextLine& l : block.lines) {
        float x = topLeft.x;
        if (align == TextAlign::Centre) x += (width - l.width) / 2;
        if (align == TextAlign::Right) x += width - l.width;
        for (const TextQuad& q : l.quads)
            draw.PrimRectUV(ImVec2(x + q.p0.x, y + q.p0.y), ImVec2(x + q.p1.x, y + q.p1.y), q.uv0, q.uv1, colour);
        y += block.lineHeight;
    }
    draw.PopTextureID();
}

}  // namespace Tillwick::App
