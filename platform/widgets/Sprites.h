// Pictures made of authored shapes: icons, faces and badges drawn by the front-end at any
// size, tinted by the image that shows them. A sprite file holds a list of sprites, each a
// list of shapes on a 100 x 100 grid (y down), drawn in order:
//
//   {"sprites": [{"name": "icons/star", "shapes": [
//     {"polygon": [[50, 4], [62, 38], [38, 38]], "color": "#FFFFFF"},
//     {"circle": [50, 50, 20], "color": "#F5C542"},
//     {"ellipse": [50, 60, 30, 20]}, {"rect": [10, 10, 90, 40], "radius": 6},
//     {"line": [[20, 70], [80, 70]], "width": 6}, {"arc": [50, 50, 30, 20, 160], "width": 5}]}]}
//
// A sprite for a wide widget (a switch) gives its own "grid": [100, 46]. Polygons must be convex (a drawer fills them as one fan); a concave outline is authored as
// several convex pieces.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"

namespace Tillwick::Engine {

enum class SpriteShapeKind { Rect, Circle, Ellipse, Polygon, Line, Arc };

struct SpriteShape {
    SpriteShapeKind kind = SpriteShapeKind::Rect;
    // Rect: x0 y0 x1 y1; Circle: cx cy r; Ellipse: cx cy rx ry; Arc: cx cy r from to (degrees,
    // clockwise on screen from pointing right).
    std::vector<float> values;
    std::vector<Vector2> points;  // Polygon corners, Line points
    Color color = kWhite;
    float radius = 0;  // a rect's corners
    float width = 0;   // a line's or an arc's stroke
};

struct Sprite {
    std::string name;
    Vector2 grid{100, 100};  // drawn fitted into the image's rectangle, keeping this shape
    std::vector<SpriteShape> shapes;
};

class SpriteLibrary {
public:
    const Sprite* Find(const std::string& name) const;
    bool Has(const std::string& name) const { return Find(name) != nullptr; }
    std::size_t size() const { return _sprites.size(); }

    // Adds the sprites of one file's text; problems read "origin: sprite NAME: shape 2: what".
    // A sprite with a broken shape keeps its other shapes; a name given twice is an error.
    void Parse(const std::string& json, const std::string& origin, std::vector<std::string>& errors);
    // A sprite made by the game (an icon drawn from a model); false when the name is taken.
    bool Add(Sprite sprite);
    // Every "*.json" of a folder, in name order.
    void LoadFolder(const std::filesystem::path& folder, std::vector<std::string>& errors);

private:
    std::map<std::string, Sprite, std::less<>> _sprites;
};

}  // namespace Tillwick::Engine
