// The widget toolkit: layout data with its errors, rectangles and scales, presses that a
// hidden or blocked widget refuses, and the localisation lookups.
#include <gtest/gtest.h>

#include "platform/runtime/Debugger.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"
#include "tests/support/TestGame.h"

using namespace Tillwick::Engine;
using Tillwick::Testing::HeadlessRuntime;

namespace {

// Builds small widget trees from JSON on a headless runtime and checks where they land, what they
// accept and what they report. Canvas holds the runtime, the UI canvas and the errors together; a
// test calls Build first and then looks widgets up by name. Presses go straight to the widgets,
// and time passes only when a test asks the runtime for it. The localisation tests do without a
// canvas: they give language tables to a Localizer and read back its translations, its lists of
// missing terms and the text of a label.
struct Canvas {
    HeadlessRuntime h;
    // Uses h, so it must stay declared below it: members are initialised in the order of their
    // declaration.
    UICanvas* canvas = h.runtime.CreateObject("Canvas")->AddComponent<UICanvas>();
    // Build adds to this list and does not clear it, so a second Build would keep the errors of
    // the first.
    std::vector<std::string> errors;
    void Build(const std::string& json) { BuildLayout(h.runtime, *canvas, json, "test.json", errors); }
};

TEST(LayoutTest, BuildsNamedWidgetsWithTheirParts) {
    Canvas c;
    // The size under "canvas" becomes the reference size, against which the panel's anchor [1, 1]
    // is the point (1000, 500).
    c.Build(R"({"canvas": [1000, 500], "widgets": [
        {"name": "Panel", "anchor": [1, 1], "pivot": [1, 1], "pos": [-10, -10], "size": [200, 100], "image": {"color": "#FF000080"},
         "group": {"alpha": 0.5}, "children": [
           {"name": "Label", "stretch": true, "text": {"text": "hi", "size": 30, "align": "left"}},
           {"name": "Go", "active": false, "button": {"repeat": 0.1}},
           {"name": "Amount", "slider": {"min": 1, "max": 3, "value": 2}}]}]})");
    EXPECT_TRUE(c.errors.empty()) << c.errors.front();
    EXPECT_EQ(c.canvas->referenceSize, Vector2(1000, 500));
    Rect panel = c.canvas->Get<RectTransform>("Panel")->CanvasRect(c.canvas->referenceSize);
    // The pivot [1, 1] puts the panel's far corner at the anchor plus pos, (990, 490). Taking off
    // the size of 200 by 100 gives the origin (790, 390).
    EXPECT_FLOAT_EQ(panel.x, 790);
    EXPECT_FLOAT_EQ(panel.y, 390);
    Rect label = c.canvas->Get<RectTransform>("Label")->CanvasRect(c.canvas->referenceSize);
    // The label gives no size; stretching makes it as wide as its parent.
    EXPECT_FLOAT_EQ(label.width, 200);
    EXPECT_FLOAT_EQ(c.canvas->Get<Image>("Panel")->color.a, 128.0f / 255.0f);
    EXPECT_EQ(c.canvas->Get<Text>("Label")->alignment, TextAlignment::Left);
    // Find also returns widgets that are switched off, otherwise this would go through a null
    // pointer.
    EXPECT_FALSE(c.canvas->Find("Go")->activeSelf());
    EXPECT_FLOAT_EQ(c.canvas->Get<Slider>("Amount")->value(), 2);
    // The label has no group of its own; the 0.5 comes from the panel above it.
    EXPECT_FLOAT_EQ(EffectiveAlpha(c.canvas->Find("Label")), 0.5f);
}

TEST(LayoutTest, ScalesShrinkChildrenAboutTheParentsPivot) {
    Canvas c;
    c.Build(R"({"widgets": [{"name": "Card", "anchor": [0.5, 0.5], "size": [200, 100], "scale": 0.5, "children": [
        {"name": "Corner", "anchor": [0, 0], "pivot": [0, 0], "size": [20, 10]}]}]})");
    ASSERT_TRUE(c.errors.empty());
    Rect corner = c.canvas->Get<RectTransform>("Corner")->CanvasRect({1280, 720});
    // The card is centred on (640, 360) and half of its 200 by 100 is (100, 50). At scale 0.5 its
    // corner lies (50, 25) from the centre, and the child's width of 20 becomes 10.
    EXPECT_FLOAT_EQ(corner.x, 640 - 50);
    EXPECT_FLOAT_EQ(corner.y, 360 - 25);
    EXPECT_FLOAT_EQ(corner.width, 10);
}

// Messages name the file and then the widget, or "(no name)" when that is what is missing. Faults
// of the file as a whole, such as a bad "parent", name no widget.
TEST(LayoutTest, MistakesAreReportedWithTheirPlace) {
    struct Case { const char* json; const char* error; };
    const Case cases[] = {
        {R"({"widgets": [{"name": "A", "colour": 1}]})", "test.json: widget A: unknown field \"colour\""},
        {R"({"widgets": [{"name": "A"}, {"name": "A"}]})", "test.json: widget A: the name is used twice"},
        {R"({"widgets": [{"name": "A", "image": {"color": "red"}}]})", "test.json: widget A: \"color\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\""},
        {R"({"widgets": [{"name": "A", "size": [1]}]})", "test.json: widget A: \"size\" must be two numbers [x, y]"},
        {R"({"widgets": [{"size": [1, 2]}]})", "test.json: widget (no name): needs a \"name\""},
        {R"({"parent": "Nowhere", "widgets": []})", "test.json: \"parent\" names no widget of the files before it"},
        {R"({"widgets": [{"name": "A", "slider": {"min": 2, "max": 1}}]})", "test.json: widget A: the slider's \"max\" is below its \"min\""},
        {R"({"widgets": [{"name": "A", "params": {"VALUE": "1"}}]})", "test.json: widget A: \"params\" needs a \"term\""},
        {"[1, 2]", "test.json: not a JSON object"},
    };
    for (const Case& k : cases) {
        // A fresh canvas for each case, so that neither widget names nor errors carry over from
        // the one before.
        Canvas c;
        c.Build(k.json);
        ASSERT_FALSE(c.errors.empty()) << k.json;
        // Only the first error is compared; a case may raise more after it.
        EXPECT_EQ(c.errors.front(), k.error) << k.json;
    }
}

TEST(WidgetTest, PressesReachOnlyShownUnblockedWidgets) {
    Canvas c;
    c.Build(R"({"widgets": [{"name": "Panel", "group": {}, "children": [{"name": "Go", "button": {}}, {"name": "Flag", "toggle": {}}]}]})");
    int clicks = 0;
    auto* go = c.canvas->Get<Button>("Go");
    // The handler counts presses that got through, so the final count of 1 shows that the refused
    // ones did not run it either.
    go->onClick = [&] { ++clicks; };
    EXPECT_TRUE(go->Press());
    c.canvas->Get<CanvasGroup>("Panel")->interactable = false;
    EXPECT_FALSE(go->Press());
    EXPECT_FALSE(c.canvas->Get<Toggle>("Flag")->Press());
    // Unblocked again before the panel is hidden, so the next refusal can come only from the
    // hiding.
    c.canvas->Get<CanvasGroup>("Panel")->interactable = true;
    c.canvas->Find("Panel")->SetActive(false);
    EXPECT_FALSE(go->Press());
    EXPECT_EQ(clicks, 1);
}

TEST(WidgetTest, AHeldButtonRepeatsUntilReleased) {
    Canvas c;
    c.Build(R"({"widgets": [{"name": "Plus", "button": {"repeat": 0.25}}]})");
    int clicks = 0, releases = 0;
    auto* plus = c.canvas->Get<Button>("Plus");
    plus->onClick = [&] { ++clicks; };
    plus->onRelease = [&] { ++releases; };
    plus->Hold();
    // Repeats fall at 0.25, 0.5, 0.75 and 1.0 seconds. The extra hundredth carries the clock past
    // the fourth, which could otherwise be missed through rounding.
    c.h.Seconds(1.01);
    plus->Release();
    // A button that went on repeating would add about four clicks in this second.
    c.h.Seconds(1);
    EXPECT_EQ(clicks, 5);  // the press and four repeats
    EXPECT_EQ(releases, 1);
}

TEST(LocalizationTest, MissingTermsFallBackToEnglishAndAreLoggedOnce) {
    HeadlessRuntime h;
    auto* localizer = h.runtime.CreateObject("L")->AddComponent<Localizer>();
    localizer->AddLanguage({"English", "en", false, {{"Hello", "Hello {NAME}"}, {"Bye", "Bye"}}});
    // French has no "Bye", which is the gap the fallback has to fill from English.
    localizer->AddLanguage({"French", "fr", false, {{"Hello", "Bonjour {NAME}"}}});
    EXPECT_FALSE(localizer->SetCurrentLanguage("Klingon"));
    EXPECT_TRUE(localizer->SetCurrentLanguage("French"));
    Debugger::SetEnabled(true);
    EXPECT_EQ(localizer->Translate("Bye"), "Bye");
    EXPECT_EQ(localizer->Translate("Bye"), "Bye");
    // A term found in neither language comes back as itself, so a label shows its key and not a
    // blank.
    EXPECT_EQ(localizer->Translate("Nothing"), "Nothing");
    // "Bye" was asked for twice but stands here once.
    EXPECT_EQ(localizer->loggedMissing(), (std::vector<std::string>{"French: Bye", "French: Nothing"}));
    // Lists terms that English has and the current language lacks. "Nothing" was asked for too,
    // but English does not have it, so it is not counted.
    EXPECT_EQ(localizer->MissingTerms(), (std::vector<std::string>{"French: Bye"}));

    GameObject* label = h.runtime.CreateObject("Label");
    label->AddComponent<Text>();
    auto* localize = label->AddComponent<Localize>();
    localize->term = "Hello";
    // The label is translated by this point without a frame being run; the next line reads its
    // text at once.
    localize->SetParameterValue("NAME", "Ada");
    EXPECT_EQ(label->GetComponent<Text>()->text, "Bonjour Ada");
    // Nothing touches the label here. It must translate itself again and still remember NAME.
    localizer->SetCurrentLanguage("English");
    EXPECT_EQ(label->GetComponent<Text>()->text, "Hello Ada");  // follows the language
}

TEST(LocalizationTest, LocalesReduceToASupportedLanguage) {
    HeadlessRuntime h;
    auto* localizer = h.runtime.CreateObject("L")->AddComponent<Localizer>();
    for (auto [name, code] : {std::pair{"English", "en"}, {"Portuguese", "pt"}, {"Chinese", "zh"}, {"Arabic", "ar"}})
        localizer->AddLanguage({name, code, false, {}});
    struct Case { const char* locale; const char* language; };
    // The part before "_", "-" or "." decides, so "pt_BR.UTF-8" comes down to "pt". A language's
    // name works as well, whatever its case. Locales without a language, and languages not added,
    // give an empty text, which leaves the choice to the caller.
    for (Case c : {Case{"pt_BR.UTF-8", "Portuguese"}, {"zh_CN", "Chinese"}, {"ar-EG", "Arabic"}, {"en_US.UTF-8", "English"}, {"C", ""},
                   {"POSIX", ""}, {"", ""}, {"de_DE.UTF-8", ""}, {"chinese", "Chinese"}})
        EXPECT_EQ(localizer->SupportedLanguageFor(c.locale), c.language) << c.locale;
}

TEST(LocalizationTest, ParametersReplaceOnlyKnownNames) {
    TextParameters p{{"VALUE", "3"}, {"RACK", "Fridge"}};
    // {MAX} has no value and the last brace is never closed; both stay as written, so a mistake in
    // a text remains visible.
    EXPECT_EQ(Localizer::ApplyParameters("{RACK} x{VALUE} {MAX} {", p), "Fridge x3 {MAX} {");
}

TEST(LocalizationTest, BadLanguageFilesAreReported) {
    struct Case { const char* json; const char* error; };
    // The cases cover text that does not parse, a term that is a number, a field nobody knows and
    // a missing language name. In each one the parse must return false as well as add its message.
    for (Case c : {Case{"{", "f.json: not valid JSON"}, {R"({"language": "X", "code": "x", "terms": {"A": 1}})", "f.json: term \"A\" must be a text"},
                   {R"({"language": "X", "code": "x", "terms": {}, "font": "y"})", "f.json: unknown field \"font\""},
                   {R"({"code": "x", "terms": {}})", "f.json: \"language\" must be the language's name"}}) {
        LanguageTable table;
        std::vector<std::string> errors;
        EXPECT_FALSE(Localizer::ParseLanguage(c.json, "f.json", table, errors)) << c.json;
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.front(), c.error);
    }
}

}  // namespace

// A stepped slider lands on whole numbers however it is dragged, and only a new step notifies.
TEST(WidgetTest, AWholeNumberSliderMovesInSteps) {
    Canvas c;
    c.Build(R"({"widgets": [{"name": "Steps", "slider": {"min": 0, "max": 2, "whole": true}}]})");
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    auto* slider = c.canvas->Get<Slider>("Steps");
    std::vector<float> notified;
    slider->onValueChanged = [&](float v) { notified.push_back(v); };
    // Values are rounded and kept within 0 to 2, then compared with the current step. 0.2 gives 0,
    // 0.6 gives 1, 1.4 stays at 1, 1.6 gives 2, 2.7 stays at 2 and -3 gives 0. Only 1, 2 and 0 are
    // changes, so three calls are expected from six drags.
    for (float dragged : {0.2f, 0.6f, 1.4f, 1.6f, 2.7f, -3.0f}) slider->SetValue(dragged);
    EXPECT_EQ(notified, (std::vector<float>{1, 2, 0}));
    slider->SetValueWithoutNotify(1.49f);
    EXPECT_FLOAT_EQ(slider->value(), 1);
}

namespace {

// A list of 80 high in rows of 30 with 10 between: two rows show at a time.
TEST(ListLayoutTest, StacksShownRowsAndScrollsWithinThem) {
    Canvas c;
    c.Build(R"({"widgets": [{"name": "List", "anchor": [0, 0], "pivot": [0, 0], "size": [100, 80], "list": {"spacing": 10}, "children": [
        {"name": "A", "size": [100, 30], "button": {}}, {"name": "Hidden", "active": false, "size": [100, 30]},
        {"name": "B", "size": [100, 30], "button": {}}, {"name": "C", "size": [100, 30], "button": {}}]}]})");
    ASSERT_TRUE(c.errors.empty()) << c.errors.front();
    auto* list = c.canvas->Get<ListLayout>("List");
    ASSERT_NE(list, nullptr);
    auto y = [&](const char* name) { return c.canvas->Get<RectTransform>(name)->anchoredPosition.y; };
    // This really presses the button, so it answers whether a press gets through and not merely
    // whether the row is drawn.
    auto pressable = [&](const char* name) { return c.canvas->Get<Button>(name)->Press(); };
    // Places the rows at once, so the positions can be read without running a frame.
    list->Relayout();
    // Four children but three rows: the inactive one is not counted.
    EXPECT_EQ(list->RowCount(), 3);
    // Two rows and the gap take 30 + 10 + 30 = 70 of the 80; a third would end at 110. Only rows
    // that fit whole count.
    EXPECT_EQ(list->RowsInView(), 2);
    EXPECT_EQ(y("A"), 0);
    EXPECT_EQ(y("B"), 40);  // the hidden row takes no room
    EXPECT_TRUE(pressable("B"));
    EXPECT_FALSE(pressable("C"));  // below the list: clipped, and no press reaches it
    list->Scroll(5);               // no further than the last row at the bottom
    // With three rows and two in view, the first shown can be at most 3 - 2 = 1, however far the
    // scroll asks to go.
    EXPECT_EQ(list->firstShown, 1);
    EXPECT_FALSE(pressable("A"));
    // C is now the second row shown, so it takes the place B had before: one row and one gap from
    // the start.
    EXPECT_EQ(y("C"), 40);
    EXPECT_TRUE(pressable("C"));
    list->Scroll(-3);
    // Scrolling back by 3 from row 1 stops at 0 and does not go negative.
    EXPECT_EQ(list->firstShown, 0);
}

}  // namespace
