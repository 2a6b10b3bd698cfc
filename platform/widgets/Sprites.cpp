// Reading sprites made of shapes.
#include "platform/widgets/Sprites.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/storage/AtomicFile.h"
#include "platform/widgets/Layout.h"

namespace Tillwick::Engine {

using Json = nlohmann::json;

namespace {

// Reads sprites written as JSON shapes into a library keyed by name. LoadFolder hands each file's
// text to Parse, which walks the sprite list and passes each shape to ReadShape; that in turn
// checks values with Numbers, Points, Convex and Colour. Problems are collected as messages and
// reading goes on, so a bad shape is left out while the rest of its sprite is kept. All files fill
// the same library, so a sprite name must be unique across them and the first one read stays.
constexpr float kGridLimit = 1000;  // shapes may reach past the 100 grid a little, not to anywhere

// Channels become fractions of 255: in "#D97326F2" the red D9 is 217 / 255, about 0.85, and the
// alpha F2 is 242 / 255, about 0.95. Six digits mean alpha 1. `out` is written only on success.
bool Colour(const Json& v, Color& out) {
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    // The digits are checked before std::stoi runs, since it throws on text that does not start
    // with a number.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#' ||
        !std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    auto byte = [&](std::size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
    out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return true;
}

// Appends to `out`, so callers pass an empty vector, and a failure can leave it partly filled. The
// count must match exactly, and the limit covers every number read here, arc angles included.
bool Numbers(const Json& v, std::size_t count, std::vector<float>& out) {
    if (!v.is_array() || v.size() != count) return false;
    for (const Json& n : v) {
        if (!n.is_number() || std::abs(n.get<double>()) > kGridLimit) return false;
        out.push_back(n.get<float>());
    }
    return true;
}

// Each point must be exactly two numbers. As with Numbers, points read before a failure stay in
// `out`.
bool Points(const Json& v, std::size_t least, std::vector<Vector2>& out) {
    if (!v.is_array() || v.size() < least || v.size() > 256) return false;
    for (const Json& p : v) {
        std::vector<float> xy;
        if (!Numbers(p, 2, xy)) return false;
        out.push_back({xy[0], xy[1]});
    }
    return true;
}

// Every turn the same way, and no corner twice in a row.
bool Convex(const std::vector<Vector2>& p) {
    int sign = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The indexes wrap round, so the corners at the last and first points are tested too.
        const Vector2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
        // The cross product of two successive edges; its sign is the turn direction. For (0,0),
        // (10,0), (10,10) it is 10 * 10 - 0 * 0 = 100, so the sign is 1. Either direction is
        // accepted as long as it stays the same.
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // A point on a straight edge turns neither way, so it does not decide the direction.
        if (std::abs(cross) < 1e-6f) continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    // No turn at all means the points lie on a line and enclose no area.
    return sign != 0;
}

struct ShapeKey {
    const char* key;
    SpriteShapeKind kind;
};
constexpr ShapeKey kShapeKeys[] = {{"rect", SpriteShapeKind::Rect},       {"circle", SpriteShapeKind::Circle},
                                   {"ellipse", SpriteShapeKind::Ellipse}, {"polygon", SpriteShapeKind::Polygon},
                                   {"line", SpriteShapeKind::Line},       {"arc", SpriteShapeKind::Arc}};

// One shape, or an error message.
std::string ReadShape(const Json& j, SpriteShape& shape) {
    if (!j.is_object()) return "must be an object";
    const ShapeKey* found = nullptr;
    // Goes through all the keys instead of stopping at the first hit, so a shape naming two kinds
    // is refused.
    for (const ShapeKey& k : kShapeKeys)
        if (j.contains(k.key)) {
            if (found) return std::string("has both \"") + found->key + "\" and \"" + k.key + "\"";
            found = &k;
        }
    if (!found) return "needs one of \"rect\", \"circle\", \"ellipse\", \"polygon\", \"line\" or \"arc\"";
    // Accepts "radius" and "width" for any kind here; whether they suit this kind is decided
    // further down with a clearer message.
    for (auto& item : j.items())
        if (item.key() != found->key && item.key() != "color" && item.key() != "radius" && item.key() != "width")
            return "unknown field \"" + item.key() + "\"";
    shape.kind = found->kind;
    const Json& v = j[found->key];
    switch (shape.kind) {
        case SpriteShapeKind::Rect:
            // Numbers has to come first: only when it succeeds are there four values to index.
            if (!Numbers(v, 4, shape.values) || shape.values[2] <= shape.values[0] || shape.values[3] <= shape.values[1])
                return "\"rect\" must be [x0, y0, x1, y1] with x1 > x0 and y1 > y0";
            break;
        case SpriteShapeKind::Circle:
            if (!Numbers(v, 3, shape.values) || shape.values[2] <= 0) return "\"circle\" must be [cx, cy, r] with r > 0";
            break;
        case SpriteShapeKind::Ellipse:
            if (!Numbers(v, 4, shape.values) || shape.values[2] <= 0 || shape.values[3] <= 0)
                return "\"ellipse\" must be [cx, cy, rx, ry] with both radii > 0";
            break;
        case SpriteShapeKind::Arc:
            if (!Numbers(v, 5, shape.values) || shape.values[2] <= 0) return "\"arc\" must be [cx, cy, r, fromDegrees, toDegrees] with r > 0";
            break;
        case SpriteShapeKind::Polygon:
            if (!Points(v, 3, shape.points)) return "\"polygon\" must be a list of 3 to 256 points [x, y]";
            if (!Convex(shape.points)) return "polygon is not convex (author it as convex pieces)";
            break;
        case SpriteShapeKind::Line:
            if (!Points(v, 2, shape.points)) return "\"line\" must be a list of 2 to 256 points [x, y]";
            break;
    }
    if (j.contains("color") && !Colour(j["color"], shape.color)) return "\"color\" must be \"#RRGGBB\" or \"#RRGGBBAA\"";
    // An absent optional field leaves `out` at its default. Zero passes here, which suits a radius
    // but not a stroke width.
    auto positive = [&](const char* key, float& out, bool needed) -> std::string {
        if (!j.contains(key)) return needed ? std::string("needs a \"") + key + "\"" : "";
        if (!j[key].is_number() || j[key].get<double>() < 0 || j[key].get<double>() > 100)
            return std::string("\"") + key + "\" must be a number from 0 to 100";
        out = j[key].get<float>();
        return "";
    };
    // Lines and arcs are drawn as strokes, so they must give a width; the other kinds may not have
    // one.
    const bool stroke = shape.kind == SpriteShapeKind::Line || shape.kind == SpriteShapeKind::Arc;
    if (std::string e = positive("width", shape.width, stroke); !e.empty()) return e;
    if (stroke && shape.width <= 0) return "\"width\" must be above 0";
    if (!stroke && j.contains("width")) return "\"width\" is for lines and arcs";
    if (j.contains("radius") && shape.kind != SpriteShapeKind::Rect) return "\"radius\" is for rects";
    if (std::string e = positive("radius", shape.radius, false); !e.empty()) return e;
    return "";
}

}  // namespace

const Sprite* SpriteLibrary::Find(const std::string& name) const {
    auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : &it->second;
}

void SpriteLibrary::Parse(const std::string& json, const std::string& origin, std::vector<std::string>& errors) {
    // With exceptions turned off, bad text comes back as a discarded value, which the next check
    // reports.
    Json j = Json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        errors.push_back(origin + ": not JSON");
        return;
    }
    if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_array()) {
        errors.push_back(origin + ": needs \"sprites\": a list of sprites");
        return;
    }
    const Json& list = j["sprites"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& s = list[i];
        // Until the name is known, errors point to the sprite by its place in the list, counted
        // from 1.
        std::string where = origin + ": sprite " + std::to_string(i + 1);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
            errors.push_back(where + ": needs a \"name\"");
            continue;
        }
        Sprite sprite;
        sprite.name = s["name"].get<std::string>();
        where = origin + ": sprite " + sprite.name;
        // An unknown field is reported, but the sprite is still read.
        for (auto& item : s.items())
            if (item.key() != "name" && item.key() != "shapes" && item.key() != "grid") errors.push_back(where + ": unknown field \"" + item.key() + "\"");
        if (s.contains("grid")) {
            std::vector<float> grid;
            // A bad grid is reported and the sprite keeps its default one.
            if (!Numbers(s["grid"], 2, grid) || grid[0] <= 0 || grid[1] <= 0)
                errors.push_back(where + ": \"grid\" must be [width, height], both above 0");
            else
                sprite.grid = {grid[0], grid[1]};
        }
        if (!s.contains("shapes") || !s["shapes"].is_array() || s["shapes"].empty()) {
            errors.push_back(where + ": needs \"shapes\": a list of at least one shape");
            continue;
        }
        // Each bad shape gets its own numbered error, and the good ones keep their order. The
        // sprite is stored even if none of its shapes could be read.
        for (std::size_t k = 0; k < s["shapes"].size(); ++k) {
            SpriteShape shape;
            if (std::string e = ReadShape(s["shapes"][k], shape); !e.empty())
                errors.push_back(where + ": shape " + std::to_string(k + 1) + ": " + e);
            else
                sprite.shapes.push_back(std::move(shape));
        }
        // Checked after the shapes are read, so a duplicate's own shape errors are reported as
        // well.
        if (_sprites.count(sprite.name)) {
            errors.push_back(where + ": named twice");
            continue;
        }
        _sprites.emplace(sprite.name, std::move(sprite));
    }
}

// Refuses an empty or taken name and leaves the library as it was; an existing sprite is not
// replaced.
bool SpriteLibrary::Add(Sprite sprite) {
    if (sprite.name.empty() || _sprites.count(sprite.name)) return false;
    // The key is copied out first, because the sprite holding it is moved in the same call.
    std::string name = sprite.name;
    _sprites.emplace(std::move(name), std::move(sprite));
    return true;
}

// Files are read in name order, which decides the sprite kept when two files share a name. An
// unreadable file is reported and the others still load.
void SpriteLibrary::LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& errors) {
    for (auto& file : JsonFilesIn(folder, errors)) {
        FileResult<std::string> text = ReadFileText(file);
        if (!text) {
            errors.push_back(text.error().ToString());
            continue;
        }
        Parse(*text, "sprites/" + file.filename().string(), errors);
    }
}

}  // namespace Tillwick::Engine
