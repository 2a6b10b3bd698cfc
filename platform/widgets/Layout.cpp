// Building widgets from layout data, and cloning row templates.
#include "platform/widgets/Layout.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/runtime/Runtime.h"
#include "platform/storage/AtomicFile.h"
#include "platform/widgets/Localization.h"
#include "platform/widgets/Widgets.h"

namespace Tillwick::Engine {

using Json = nlohmann::json;

GameObject* UICanvas::Find(const std::string& name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second;
}

// A name added again leads to the newer object, while _order keeps both, in the order they were
// added.
void UICanvas::Add(const std::string& name, GameObject* object) {
    _byName[name] = object;
    _order.push_back(object);
}

// Works by pointer rather than by name, so no entry is left pointing to the object, whatever name
// it was added under. An object that was not added changes nothing.
void UICanvas::Forget(GameObject* object) {
    std::erase(_order, object);
    std::erase_if(_byName, [object](auto& entry) { return entry.second == object; });
}

// Walks children(), so it has to run while the tree still stands.
void UICanvas::ForgetTree(GameObject* root) {
    for (GameObject* child : root->children()) ForgetTree(child);
    Forget(root);
}

namespace {

// Reads one widget's fields, each complaint prefixed with where it is.
class WidgetReader {
public:
    // Keeps references to the JSON and to the error list, so both must outlive the reader.
    WidgetReader(const Json& json, std::string where, std::vector<std::string>& errors) : _json(json), _where(std::move(where)), _errors(errors) {}

    void Error(const std::string& what) const { _errors.push_back(_where + ": " + what); }
    bool Has(const char* key) const { return _json.contains(key); }
    // The const lookup of nlohmann::json is undefined for a missing key, so Has or Object must
    // have said yes first.
    const Json& operator[](const char* key) const { return _json[key]; }

    // The typed readers share one rule: an absent field gives the fallback silently, while a field
    // of the wrong kind adds an error and gives the fallback. Building goes on, so one run can
    // report several mistakes.
    bool Bool(const Json& j, const char* key, bool fallback) const {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_boolean()) {
            Error(std::string("\"") + key + "\" must be true or false");
            return fallback;
        }
        return j[key].get<bool>();
    }
    // Both limits are allowed, and the check is made before narrowing to float. A "fill" of 1.5
    // with limits 0 and 1 reports "must be a number from 0 to 1", and the fallback 1 is used.
    float Number(const Json& j, const char* key, float fallback, float lo = -1e6f, float hi = 1e6f) const {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number() || j[key].get<double>() < lo || j[key].get<double>() > hi) {
            Error(std::string("\"") + key + "\" must be a number from " + Short(lo) + " to " + Short(hi));
            return fallback;
        }
        return j[key].get<float>();
    }
    std::string String(const Json& j, const char* key, const std::string& fallback = {}) const {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_string()) {
            Error(std::string("\"") + key + "\" must be a text");
            return fallback;
        }
        return j[key].get<std::string>();
    }
    Vector2 Pair(const Json& j, const char* key, Vector2 fallback) const {
        if (!j.contains(key)) return fallback;
        const Json& v = j[key];
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
            Error(std::string("\"") + key + "\" must be two numbers [x, y]");
            return fallback;
        }
        return {v[0].get<float>(), v[1].get<float>()};
    }
    Color ColorOf(const Json& j, const char* key, Color fallback) const {
        if (!j.contains(key)) return fallback;
        const Json& v = j[key];
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            // The length and digit checks come first because stoi throws on text without a number.
            // #FF8000 gives 1, then 128/255 or about 0.502, then 0, with alpha 1 because no fourth
            // pair follows.
            if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
                auto byte = [&](std::size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
                return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            }
        }
        Error(std::string("\"") + key + "\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return fallback;
    }
    // Without this check a misspelt field would be passed over and its default used without a
    // word.
    void OnlyKeys(const Json& j, std::initializer_list<const char*> allowed, const std::string& part) const {
        for (auto& item : j.items())
            if (const std::string& key = item.key(); std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
                Error("unknown field \"" + key + "\"" + (part.empty() ? "" : " in \"" + part + "\""));
    }
    // False means absent or of the wrong kind, and only the second adds an error. True lets the
    // caller use operator[] on the key.
    bool Object(const char* key) const {
        if (!_json.contains(key)) return false;
        if (_json[key].is_object()) return true;
        Error(std::string("\"") + key + "\" must be an object");
        return false;
    }

private:
    static std::string Short(float v) {
        // to_string writes six decimals: 1000 becomes "1000.000000", is cut to "1000." and ends as
        // "1000". The point keeps the zeros before it from being stripped, and 0.5 ends as "0.5".
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const Json& _json;
    std::string _where;
    std::vector<std::string>& _errors;
};

// The fields BuildWidget accepts at the top level of a widget. A new field has to be added here as
// well as read there, or it is reported as unknown.
const char* const kWidgetKeys[] = {"name", "active", "anchor", "anchorMin", "anchorMax", "pivot", "pos", "size", "stretch", "scale",
                                   "image", "text", "term", "params", "button", "slider", "toggle", "group", "particles", "mask", "list", "children"};

// Builds one object and, by recursion, its children. Mistakes are collected in errors and the
// widget is still built with fallbacks. Only a value that is no object, or nesting that is too
// deep, gives up, and then on this widget and its children, not on its siblings.
void BuildWidget(Runtime& rt, UICanvas& canvas, const Json& json, GameObject* parent, const std::string& origin, std::vector<std::string>& errors,
                 int depth) {
    if (!json.is_object()) {
        errors.push_back(origin + ": a widget must be an object");
        return;
    }
    std::string name = json.contains("name") && json["name"].is_string() ? json["name"].get<std::string>() : "";
    WidgetReader r(json, origin + ": widget " + (name.empty() ? "(no name)" : name), errors);
    if (name.empty()) r.Error("needs a \"name\"");
    if (!name.empty() && canvas.Find(name)) r.Error("the name is used twice");
    for (auto& item : json.items())
        if (const std::string& key = item.key(); std::none_of(std::begin(kWidgetKeys), std::end(kWidgetKeys), [&](const char* k) { return key == k; }))
            r.Error("unknown field \"" + key + "\"");
    // Top widgets have depth 0, so 33 levels are allowed, depths 0 to 32; the limit bounds the
    // recursion. It is checked before CreateObject, so a refused widget leaves no object behind.
    if (depth > 32) {
        r.Error("nested too deeply");
        return;
    }

    GameObject* o = rt.CreateObject(name.empty() ? "Widget" : name, parent);
    // The first widget of a name keeps it; a second is built too, but Find still gives the first.
    if (!name.empty() && !canvas.Find(name)) canvas.Add(name, o);

    auto* rect = o->AddComponent<RectTransform>();
    // Stretch only sets starting values; the anchors and the size read below still override them.
    if (r.Bool(json, "stretch", false)) {
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
    }
    // "anchor" sets both corners, and "anchorMin" or "anchorMax" overrides its own: "anchor":
    // [0.5, 1] with "anchorMax": [1, 1] gives a minimum of (0.5, 1) and a maximum of (1, 1).
    bool anchored = r.Has("anchor");
    Vector2 anchor = r.Pair(json, "anchor", rect->anchorMin);
    rect->anchorMin = r.Pair(json, "anchorMin", anchored ? anchor : rect->anchorMin);
    rect->anchorMax = r.Pair(json, "anchorMax", anchored ? anchor : rect->anchorMax);
    rect->pivot = r.Pair(json, "pivot", rect->pivot);
    rect->anchoredPosition = r.Pair(json, "pos", rect->anchoredPosition);
    rect->sizeDelta = r.Pair(json, "size", rect->sizeDelta);
    o->transform.SetLocalScale(Vector3(r.Number(json, "scale", 1, 0, 100)));

    if (r.Object("image")) {
        const Json& j = r["image"];
        r.OnlyKeys(j, {"color", "sprite", "radius", "fill"}, "image");
        auto* image = o->AddComponent<Image>();
        image->color = r.ColorOf(j, "color", kWhite);
        image->sprite = r.String(j, "sprite");
        image->cornerRadius = r.Number(j, "radius", 0, 0, 1000);
        image->fillAmount = r.Number(j, "fill", 1, 0, 1);
    }
    // A term alone also brings a Text, which keeps its default look because no text fields are
    // read for it.
    if (r.Object("text") || r.Has("term")) {
        auto* text = o->AddComponent<Text>();
        if (r.Has("text") && r["text"].is_object()) {
            const Json& j = r["text"];
            r.OnlyKeys(j, {"text", "size", "color", "align", "bold"}, "text");
            text->text = r.String(j, "text");
            text->fontSize = r.Number(j, "size", 24, 1, 400);
            text->color = r.ColorOf(j, "color", kWhite);
            text->bold = r.Bool(j, "bold", false);
            std::string align = r.String(j, "align", "center");
            if (align == "left")
                text->alignment = TextAlignment::Left;
            else if (align == "right")
                text->alignment = TextAlignment::Right;
            else if (align != "center")
                r.Error("\"align\" must be \"left\", \"center\" or \"right\"");
        }
    }
    if (r.Has("term")) {
        auto* localize = o->AddComponent<Localize>();
        localize->term = r.String(json, "term");
        // Values that are not texts are stored in their JSON form, so the number 5 becomes the
        // text 5.
        if (r.Has("params")) {
            if (!r["params"].is_object()) r.Error("\"params\" must be an object of parameter to value");
            else
                for (auto& [key, value] : r["params"].items()) localize->parameters.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
        }
        // Hidden widgets hold their text too, so it is right the moment they show.
        localize->Refresh();
    } else if (r.Has("params")) {
        r.Error("\"params\" needs a \"term\"");
    }
    if (r.Object("button")) {
        r.OnlyKeys(r["button"], {"repeat"}, "button");
        o->AddComponent<Button>()->repeatInterval = r.Number(r["button"], "repeat", 0, 0, 10);
    }
    if (r.Object("slider")) {
        const Json& j = r["slider"];
        r.OnlyKeys(j, {"min", "max", "value", "whole"}, "slider");
        auto* slider = o->AddComponent<Slider>();
        slider->minValue = r.Number(j, "min", 0);
        slider->maxValue = r.Number(j, "max", 1);
        slider->wholeNumbers = r.Bool(j, "whole", false);
        if (slider->maxValue < slider->minValue) r.Error("the slider's \"max\" is below its \"min\"");
        // Set after the limits, because a missing value falls back to the minimum just read: with
        // min 2, max 5 and no value, 2 is set.
        slider->SetValueWithoutNotify(r.Number(j, "value", slider->minValue));
    }
    if (r.Object("toggle")) {
        r.OnlyKeys(r["toggle"], {"on"}, "toggle");
        o->AddComponent<Toggle>()->SetIsOnWithoutNotify(r.Bool(r["toggle"], "on", false));
    }
    if (r.Object("group")) {
        const Json& j = r["group"];
        r.OnlyKeys(j, {"alpha", "interactable"}, "group");
        auto* group = o->AddComponent<CanvasGroup>();
        group->alpha = r.Number(j, "alpha", 1, 0, 1);
        group->interactable = r.Bool(j, "interactable", true);
    }
    if (r.Object("list")) {
        r.OnlyKeys(r["list"], {"spacing"}, "list");
        o->AddComponent<ListLayout>()->spacing = r.Number(r["list"], "spacing", 8, 0, 1000);
    }
    if (r.Bool(json, "particles", false)) o->AddComponent<ParticleEffect>();
    if (r.Bool(json, "mask", false)) o->AddComponent<RectMask>();
    // Children are built on the same canvas, so a name has to be unique across the whole canvas
    // and not just under one parent.
    if (r.Has("children")) {
        if (!r["children"].is_array())
            r.Error("\"children\" must be a list of widgets");
        else
            for (const Json& child : r["children"]) BuildWidget(rt, canvas, child, o, origin, errors, depth + 1);
    }
    // Inactive last, so building children does not run their start-up while hidden.
    o->SetActive(r.Bool(json, "active", true));
}

}  // namespace

// Adds the widgets of one file to the canvas. The order of calls matters: a file can hang its
// widgets only under a parent that is already on the canvas, and a name taken by an earlier file
// counts as used twice.
void BuildLayout(Runtime& rt, UICanvas& canvas, const std::string& text, const std::string& origin, std::vector<std::string>& errors) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        errors.push_back(origin + ": not a JSON object");
        return;
    }
    for (auto& [key, value] : json.items())
        if (key != "parent" && key != "widgets" && key != "canvas") errors.push_back(origin + ": unknown field \"" + key + "\"");
    GameObject* parent = canvas.gameObject();
    if (json.contains("parent")) {
        GameObject* named = json["parent"].is_string() ? canvas.Find(json["parent"].get<std::string>()) : nullptr;
        // A parent that is not found refuses the whole file before any widget is built, rather
        // than hanging its widgets under the canvas itself.
        if (!named) {
            errors.push_back(origin + ": \"parent\" names no widget of the files before it");
            return;
        }
        parent = named;
    }
    if (json.contains("canvas")) {
        const Json& c = json["canvas"];
        // Both sides must be above zero. A later file with a good size replaces an earlier one,
        // and a bad size leaves the present one alone.
        if (c.is_array() && c.size() == 2 && c[0].is_number() && c[1].is_number() && c[0].get<double>() > 0 && c[1].get<double>() > 0)
            canvas.referenceSize = {c[0].get<float>(), c[1].get<float>()};
        else
            errors.push_back(origin + ": \"canvas\" must be the reference size [width, height]");
    }
    if (!json.contains("widgets") || !json["widgets"].is_array()) {
        errors.push_back(origin + ": \"widgets\" must be a list");
        return;
    }
    for (const Json& widget : json["widgets"]) BuildWidget(rt, canvas, widget, parent, origin, errors, 0);
}

std::vector<std::filesystem::path> JsonFilesIn(const std::filesystem::path& folder, std::vector<std::string>& errors) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    if (ec) errors.push_back(folder.string() + ": " + ec.message());
    // directory_iterator promises no order, so sorting makes the build order, and with it the
    // parent lookups, repeatable. The order is by text: 10.json comes before 2.json.
    std::sort(files.begin(), files.end());
    return files;
}

// Belongs after the layouts are built and canvas.sprites is set: while that is null, every image
// that names a sprite is reported. An image without a sprite name passes.
void CheckSprites(const UICanvas& canvas, std::vector<std::string>& errors) {
    for (const GameObject* o : canvas.widgets()) {
        const auto* image = o->GetComponent<Image>();
        if (!image || image->sprite.empty()) continue;
        if (!canvas.sprites || !canvas.sprites->Has(image->sprite))
            errors.push_back("ui: widget " + o->name + ": sprite '" + image->sprite + "' is not among the sprites (assets/sprites)");
    }
}

void BuildLayoutFolder(Runtime& rt, UICanvas& canvas, const std::filesystem::path& folder, std::vector<std::string>& errors) {
    for (auto& file : JsonFilesIn(folder, errors)) {
        FileResult<std::string> text = ReadFileText(file);
        // An unreadable file is reported and the next ones are still built, though a file that
        // names a parent from it is then refused.
        if (!text) {
            errors.push_back(text.error().ToString());
            continue;
        }
        BuildLayout(rt, canvas, *text, file.filename().string(), errors);
    }
}

// Copies a template and its children under parent. Each copy takes the number: cloning Row with a
// child Price as 3 gives Row#3 and Price#3, both found through the canvas. Clones of one template
// need different numbers, or the name leads only to the newest.
GameObject* CloneWidget(Runtime& rt, UICanvas& canvas, const GameObject& source, GameObject* parent, int number) {
    std::string name = source.name + "#" + std::to_string(number);
    GameObject* o = rt.CreateObject(name, parent);
    canvas.Add(name, o);
    o->transform.SetLocalScale(source.transform.localScale());
    // Components are copied type by type, and only those the source has. A new kind of component
    // has to be added here to be carried into the clones.
    if (auto* r = source.GetComponent<RectTransform>()) {
        auto* c = o->AddComponent<RectTransform>();
        c->anchorMin = r->anchorMin, c->anchorMax = r->anchorMax, c->pivot = r->pivot;
        c->anchoredPosition = r->anchoredPosition, c->sizeDelta = r->sizeDelta;
    }
    if (auto* i = source.GetComponent<Image>()) {
        auto* c = o->AddComponent<Image>();
        c->sprite = i->sprite, c->color = i->color, c->fillAmount = i->fillAmount, c->cornerRadius = i->cornerRadius;
    }
    if (auto* t = source.GetComponent<Text>()) {
        auto* c = o->AddComponent<Text>();
        c->text = t->text, c->color = t->color, c->fontSize = t->fontSize, c->alignment = t->alignment, c->bold = t->bold;
    }
    if (auto* g = source.GetComponent<CanvasGroup>()) {
        auto* c = o->AddComponent<CanvasGroup>();
        c->alpha = g->alpha, c->interactable = g->interactable;
    }
    if (auto* b = source.GetComponent<Button>()) o->AddComponent<Button>()->repeatInterval = b->repeatInterval;
    if (source.GetComponent<RectMask>()) o->AddComponent<RectMask>();
    if (auto* l = source.GetComponent<ListLayout>()) o->AddComponent<ListLayout>()->spacing = l->spacing;
    if (auto* l = source.GetComponent<Localize>()) {
        auto* c = o->AddComponent<Localize>();
        c->term = l->term, c->parameters = l->parameters;
        c->Refresh();
    }
    for (GameObject* child : source.children()) CloneWidget(rt, canvas, *child, o, number);
    // Copies the source's own flag, so a clone of a hidden template starts hidden and the caller
    // has to show it. It comes last, as in BuildWidget.
    o->SetActive(source.activeSelf());
    return o;
}

}  // namespace Tillwick::Engine
