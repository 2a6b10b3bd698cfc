// Sprites made of shapes: what a file may hold, the messages for what it may not, and the
// shipped pictures every image, switch, star and applicant's face asks for.
#include <gtest/gtest.h>

#include <set>

#include "ai/CashierTuning.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Sprites.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;

namespace {

// Feeds JSON text to a SpriteLibrary and checks both what it stores and what it adds to a list of
// errors. Parsing reports by appending to that list, so a test can keep the sprites that were
// accepted and still count the faults. Problems wraps one shape in a minimal sprite "s" from
// "test.json", and the parameterised cases compare its single error with an expected ending. The
// later tests go further out: a layout checked against a library, then the asset folder checked
// against names used in code and in the cashier tuning.
std::vector<std::string> Problems(const std::string& shapes) {
    SpriteLibrary library;
    std::vector<std::string> errors;
    library.Parse(R"({"sprites": [{"name": "s", "shapes": [)" + shapes + "]}]}", "test.json", errors);
    return errors;
}

// Shapes keep the order of the JSON list, so the indices below follow the text: 0 is the rect, 3
// the polygon and 5 the arc. Adding a shape in the middle shifts them.
TEST(SpriteTest, ReadsEveryKindOfShape) {
    SpriteLibrary library;
    std::vector<std::string> errors;
    library.Parse(R"({"sprites": [{"name": "icons/all", "grid": [100, 50], "shapes": [
        {"rect": [0, 0, 100, 50], "radius": 10, "color": "#FF000080"},
        {"circle": [50, 25, 10]}, {"ellipse": [50, 25, 20, 10]},
        {"polygon": [[0, 0], [10, 0], [10, 10]]},
        {"line": [[0, 0], [5, 5], [9, 1]], "width": 2}, {"arc": [50, 25, 8, 0, 180], "width": 1}]}]})",
                  "test.json", errors);
    // Streaming errors.front() is fine here because the message is only evaluated when the
    // assertion fails, which means the list has an entry.
    ASSERT_TRUE(errors.empty()) << errors.front();
    const Sprite* s = library.Find("icons/all");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->grid, Vector2(100, 50));
    ASSERT_EQ(s->shapes.size(), 6u);
    EXPECT_EQ(s->shapes[0].kind, SpriteShapeKind::Rect);
    EXPECT_FLOAT_EQ(s->shapes[0].radius, 10);
    // The last two hex digits are alpha: 80 is 128, stored as 128/255 and not as an exact half.
    EXPECT_FLOAT_EQ(s->shapes[0].color.a, 128.0f / 255.0f);
    EXPECT_EQ(s->shapes[3].points.size(), 3u);
    EXPECT_EQ(s->shapes[5].kind, SpriteShapeKind::Arc);
    // An arc keeps its five numbers in the order written, so index 4 is the closing angle, 180.
    EXPECT_FLOAT_EQ(s->shapes[5].values[4], 180);
}

struct ShapeCase {
    // Becomes the ending of the test's name through the lambda at the end of the suite, so it must
    // be unique and hold only letters, digits or underscores.
    const char* name;
    const char* shape;
    // Only the part after "test.json: sprite s: shape 1: "; the test puts that prefix on itself.
    const char* message;
};

class SpriteShapeErrors : public testing::TestWithParam<ShapeCase> {};

// Shapes are counted from 1 in messages, so the only shape is "shape 1". The count is asserted
// first because front() on an empty list is undefined, and because one fault must not set off a
// second message.
TEST_P(SpriteShapeErrors, NameTheSpriteTheShapeAndTheFault) {
    auto errors = Problems(GetParam().shape);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(), std::string("test.json: sprite s: shape 1: ") + GetParam().message);
}

// A circle at x = 5000 gets the same message as one with no radius, so the text alone does not
// tell a coordinate out of range from a bad radius. Three points on one line count as not convex,
// just like the dented five-point polygon.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteShapeErrors,
    testing::Values(
        ShapeCase{"NoKind", R"({"color": "#FFFFFF"})", R"(needs one of "rect", "circle", "ellipse", "polygon", "line" or "arc")"},
        ShapeCase{"TwoKinds", R"({"rect": [0, 0, 1, 1], "circle": [0, 0, 1]})", R"(has both "rect" and "circle")"},
        ShapeCase{"EmptyRect", R"({"rect": [10, 0, 5, 10]})", R"("rect" must be [x0, y0, x1, y1] with x1 > x0 and y1 > y0)"},
        ShapeCase{"FlatCircle", R"({"circle": [0, 0, 0]})", R"("circle" must be [cx, cy, r] with r > 0)"},
        ShapeCase{"FarAway", R"({"circle": [5000, 0, 3]})", R"("circle" must be [cx, cy, r] with r > 0)"},
        ShapeCase{"Concave", R"({"polygon": [[0, 0], [10, 0], [5, 2], [10, 10], [0, 10]]})", "polygon is not convex (author it as convex pieces)"},
        ShapeCase{"Collinear", R"({"polygon": [[0, 0], [5, 0], [10, 0]]})", "polygon is not convex (author it as convex pieces)"},
        ShapeCase{"LineNoWidth", R"({"line": [[0, 0], [1, 1]]})", R"(needs a "width")"},
        ShapeCase{"FillWithWidth", R"({"circle": [0, 0, 1], "width": 2})", R"("width" is for lines and arcs)"},
        ShapeCase{"RoundCircle", R"({"circle": [0, 0, 1], "radius": 2})", R"("radius" is for rects)"},
        ShapeCase{"BadColour", R"({"circle": [0, 0, 1], "color": "red"})", R"("color" must be "#RRGGBB" or "#RRGGBBAA")"},
        ShapeCase{"Unknown", R"({"circle": [0, 0, 1], "fill": 1})", R"(unknown field "fill")"}),
    [](const auto& info) { return std::string(info.param.name); });

// Errors come in file order: the negative radius, the second "a", the nameless sprite, then the
// empty "b". The nameless one is called "sprite 3" after its place in the list, counted from 1.
TEST(SpriteTest, ABrokenShapeLeavesTheRestAndATwiceUsedNameIsRefused) {
    SpriteLibrary library;
    std::vector<std::string> errors;
    library.Parse(R"({"sprites": [{"name": "a", "shapes": [{"circle": [0, 0, -1]}, {"circle": [0, 0, 1]}]},
                                  {"name": "a", "shapes": [{"circle": [0, 0, 1]}]}, {"shapes": []}, {"name": "b", "shapes": []}]})",
                  "f.json", errors);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[1], "f.json: sprite a: named twice");
    EXPECT_EQ(errors[2], "f.json: sprite 3: needs a \"name\"");
    EXPECT_EQ(errors[3], "f.json: sprite b: needs \"shapes\": a list of at least one shape");
    ASSERT_NE(library.Find("a"), nullptr);
    // The first "a" had two circles and lost the one with radius -1, so one shape is left and the
    // sprite stays usable.
    EXPECT_EQ(library.Find("a")->shapes.size(), 1u);
    EXPECT_FALSE(library.Has("b"));
}

TEST(SpriteTest, AnImageNamingAMissingSpriteIsReported) {
    Tillwick::Testing::HeadlessRuntime h;
    auto* canvas = h.runtime.CreateObject("Canvas")->AddComponent<UICanvas>();
    auto library = std::make_shared<SpriteLibrary>();
    std::vector<std::string> errors;
    library->Parse(R"({"sprites": [{"name": "icons/cash", "shapes": [{"circle": [50, 50, 50]}]}]})", "s.json", errors);
    // The canvas must hold its library before CheckSprites runs, since that call is given only the
    // canvas and the error list.
    canvas->sprites = library;
    BuildLayout(h.runtime, *canvas, R"({"widgets": [{"name": "Cash", "image": {"sprite": "icons/cash"}},
        {"name": "Coin", "image": {"sprite": "icons/coin"}}, {"name": "Plain", "image": {"color": "#FFFFFF"}}]})",
                "t.json", errors);
    CheckSprites(*canvas, errors);
    // One list runs through parsing, building and checking, so a count of one also shows that the
    // first two steps reported nothing. "Plain" has a colour and no sprite name, and raises no
    // error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(), "ui: widget Coin: sprite 'icons/coin' is not among the sprites (assets/sprites)");
}

// Pictures the code swaps in at run time (switches, rated stars, the ad button's loading
// spinner) and the applicants' faces, besides those the layouts name.
TEST(SpriteTest, TheShippedSpritesHoldEveryPictureTheGameAsksFor) {
    SpriteLibrary library;
    std::vector<std::string> errors;
    library.LoadFolder(Tillwick::Testing::AssetsFolder() / "sprites", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    for (const char* name : {"icons/toggle-on", "icons/toggle-off", "icons/star", "icons/star_rated", "icons/ad_loading", "icons/hand",
                             "icons/arrow", "characters/nolly"})
        EXPECT_TRUE(library.Has(name)) << name;
    auto tuning = Tillwick::Quillfen::AI::LoadCashierTuning(Tillwick::Testing::AssetsFolder() / "ai" / "cashiers.json", errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    std::set<std::string> faces;
    // Faces are data from cashiers.json, so a look added there without a matching sprite fails
    // here by name.
    for (const auto& looks : tuning.looks)
        for (const auto& look : looks) {
            EXPECT_TRUE(library.Has(look.face)) << look.face;
            faces.insert(look.face);
        }
    // The set drops repeats, so two looks sharing a face make it smaller than the sum. The sum
    // adds lists 0 and 1 while the loop walks all of them; a further list would have to be added
    // here too.
    EXPECT_EQ(faces.size(), tuning.looks[0].size() + tuning.looks[1].size()) << "each look has a face of its own";
}

}  // namespace
