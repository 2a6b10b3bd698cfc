// The store's static dressing.
#include "app/render/StoreDressing.h"

#include <algorithm>
#include <cmath>

namespace Tillwick::App {

using Engine::Vector2;
using Engine::Vector3;

namespace {

// Builds the fixed scenery from the authored store as two meshes, one for the inside and one for
// everything beyond the walls. BuildStoreDressing first unites the sections into one box and finds
// the ceiling height and the door opening; the helpers then add their boxes and quads around those
// figures. World y is up, a Vector2's y stands for world z, and the street lies towards negative
// z. Besides geometry, the result carries the numbers that lighting, the sign and the door need,
// taken from the same values so that they agree with what is drawn.
constexpr float kParapet = 4.4f;    // the façade stands above the roof
constexpr float kRoadTop = -0.14f;  // the road lies below the kerb

// Starts inside out, so the first Add sets both corners. With nothing added it stays inside out,
// which is why BuildStoreDressing leaves before using an empty one.
struct Box2 {
    Vector2 min{1e9f}, max{-1e9f};
    void Add(const Vector2& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
};

// A box between two corners.
void Slab(Mesh& m, Vector3 a, Vector3 b, const Vector3& color, Surface s, Occlusion ao = {}) {
    // Callers may give the corners in either order: LampPost's arm runs towards negative z, and
    // without the sorting its box would get a negative size.
    Vector3 lo = glm::min(a, b), hi = glm::max(a, b);
    m.AddBox((lo + hi) * 0.5f, hi - lo, color, s, ao);
}

// A horizontal floor at height y.
void Floor(Mesh& m, Vector2 lo, Vector2 hi, float y, const Vector3& color, Surface s) {
    // Ceiling lists its corners in this same order and differs only in the normal it passes.
    Vector3 c[4] = {{lo.x, y, lo.y}, {hi.x, y, lo.y}, {hi.x, y, hi.y}, {lo.x, y, hi.y}};
    Vector3 col[4] = {color, color, color, color};
    m.AddQuad(c, {0, 1, 0}, col, s);
}

// A repeatable pseudo-random number in 0..1 for the street's variety.
float Jitter(int i, int salt) {
    // Keeps no state, so the street comes out the same on each run. The salt separates the uses:
    // without it, a building's width, height and depth would rise and fall together. Both 0 and 1
    // can come out, as the low 16 bits are divided by 65535.
    unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffff) / 65535.0f;
}

// The crown's lower sphere reaches down to 1.6 * size while the trunk goes up to 2.2 * size, so
// the two overlap and no gap shows at any size.
void Tree(Mesh& m, Vector3 at, float size) {
    m.AddCylinder(at, 0.12f * size, 2.2f * size, {0.36f, 0.27f, 0.2f}, Surface::Wood, 6, {0.6f, 1.0f});
    m.AddSphere(at + Vector3(0, 2.9f * size, 0), 1.3f * size, {0.3f, 0.5f, 0.25f}, Surface::Cloth, 5, 8);
    m.AddSphere(at + Vector3(0.5f, 3.4f * size, 0.3f), 0.9f * size, {0.36f, 0.56f, 0.28f}, Surface::Cloth, 4, 7);
}

// armZ is the arm's length with its direction as the sign. The lamp head takes the last 0.45 of it
// on either side: an armZ of -0.9 puts the head between -0.9 and -0.45.
void LampPost(Mesh& m, Vector3 at, float armZ) {
    m.AddCylinder(at, 0.07f, 5.0f, {0.22f, 0.24f, 0.26f}, Surface::Metal, 6);
    Slab(m, at + Vector3(-0.05f, 4.9f, 0), at + Vector3(0.05f, 5.0f, armZ), {0.22f, 0.24f, 0.26f}, Surface::Metal);
    Slab(m, at + Vector3(-0.18f, 4.78f, armZ - 0.45f * std::copysign(1.0f, armZ)), at + Vector3(0.18f, 4.9f, armZ),
         {1.0f, 0.92f, 0.75f}, Surface::Emissive);
}

// A neighbouring building: a block of window floors with a darker roof edge.
void Building(Mesh& m, Vector2 lo, Vector2 hi, float height, const Vector3& color) {
    Slab(m, {lo.x, 0, lo.y}, {hi.x, height, hi.y}, color, Surface::Windows, {0.8f, 1.0f});
    Slab(m, {lo.x - 0.15f, height, lo.y - 0.15f}, {hi.x + 0.15f, height + 0.5f, hi.y + 0.15f}, color * 0.7f, Surface::Plain);
}

void Ceiling(Mesh& m, const Box2& b, float height, InteriorLighting& light) {
    Vector3 c[4] = {{b.min.x, height, b.min.y}, {b.max.x, height, b.min.y}, {b.max.x, height, b.max.y}, {b.min.x, height, b.max.y}};
    Vector3 col[4] = {Vector3(0.86f), Vector3(0.86f), Vector3(0.86f), Vector3(0.86f)};
    m.AddQuad(c, {0, -1, 0}, col, Surface::CeilingTiles);
    // The surface shader works out its lamps from this origin and the spacing, at half a step into
    // each cell. The loops below must place the panels by the same rule, or the light would not
    // fall from the lamps that are seen.
    light.lampOrigin = b.min;
    // The spacing has to be above zero, or the loops would never advance. The panels hang between
    // 0.04 and 0.005 below the ceiling, which encloses the shader's lamp height of 0.02 below it.
    for (float x = b.min.x + light.lampSpacing * 0.5f; x < b.max.x; x += light.lampSpacing)
        for (float z = b.min.y + light.lampSpacing * 0.5f; z < b.max.y; z += light.lampSpacing)
            Slab(m, {x - 0.6f, height - 0.04f, z - 0.16f}, {x + 0.6f, height - 0.005f, z + 0.16f}, {1.0f, 0.97f, 0.9f},
                 Surface::Emissive);
}

// The shop front on the street side: brick with the door opening, two shop windows with
// awnings, a sign over the door and a cornice.
void Facade(Mesh& m, const Box2& b, float front, float doorLo, float doorHi, float doorTop, StoreDressing& out) {
    const Vector3 brick(0.62f, 0.36f, 0.28f), trim(0.9f, 0.88f, 0.82f), frame(0.2f, 0.22f, 0.24f);
    float z0 = front - 0.32f, z1 = front - 0.16f;  // just outside the wall's face
    float x0 = b.min.x - 0.32f, x1 = b.max.x + 0.32f;
    // Three pieces, left, right and above, leave the door opening free.
    Slab(m, {x0, 0, z0}, {doorLo, kParapet, z1}, brick, Surface::Brick);
    Slab(m, {doorHi, 0, z0}, {x1, kParapet, z1}, brick, Surface::Brick);
    Slab(m, {doorLo, doorTop, z0}, {doorHi, kParapet, z1}, brick, Surface::Brick);
    // Door frame.
    Slab(m, {doorLo - 0.12f, 0, z0 - 0.05f}, {doorLo, doorTop + 0.12f, z1}, frame, Surface::Metal);
    Slab(m, {doorHi, 0, z0 - 0.05f}, {doorHi + 0.12f, doorTop + 0.12f, z1}, frame, Surface::Metal);
    Slab(m, {doorLo - 0.12f, doorTop, z0 - 0.05f}, {doorHi + 0.12f, doorTop + 0.12f, z1}, frame, Surface::Metal);
    // Shop windows either side of the door.
    auto window = [&](float a, float c) {
        // Also catches a negative span, when the door stands close to a corner, so the divisions
        // below get a width of at least 1.5.
        if (c - a < 1.5f) return;
        Slab(m, {a, 0.55f, z0 - 0.02f}, {c, 2.45f, z0 + 0.02f}, {0.35f, 0.45f, 0.5f}, Surface::Glass);
        Slab(m, {a - 0.1f, 0.45f, z0 - 0.12f}, {c + 0.1f, 0.55f, z1}, trim, Surface::Plain);
        Slab(m, {a - 0.1f, 2.45f, z0 - 0.08f}, {c + 0.1f, 2.55f, z1}, frame, Surface::Metal);
        // Bars stand about 2.5 apart, evenly spread: a 6 m window rounds 2.4 to 2 panes and gets
        // bars at 0, 3 and 6. The added 0.01 saves the last bar from rounding error in the running
        // sum.
        for (float x = a; x <= c + 0.01f; x += (c - a) / std::max(1.0f, std::round((c - a) / 2.5f)))
            Slab(m, {x - 0.05f, 0.55f, z0 - 0.08f}, {x + 0.05f, 2.45f, z0}, frame, Surface::Metal);
        // Striped awning.
        int stripes = static_cast<int>((c - a + 0.4f) / 0.5f);
        // The stripe count is rounded down and the stripes widened to fill the awning: for 6 m,
        // 6.4 / 0.5 gives 12 stripes of 0.53 each. The narrowest window still gets 3, so the
        // division is never by zero.
        for (int i = 0; i < stripes; ++i) {
            float s0 = a - 0.2f + i * (c - a + 0.4f) / stripes, s1 = a - 0.2f + (i + 1) * (c - a + 0.4f) / stripes;
            Vector3 col = i % 2 ? Vector3(0.95f, 0.93f, 0.88f) : Vector3(0.2f, 0.5f, 0.35f);
            // The turn comes first, about the edge at z = 0, and the move to the wall after it.
            // The box reaches from that edge to -1.1, so its outer side drops by 1.1 * sin 25°,
            // about 0.46, while the hinge stays at 2.75.
            Engine::Matrix4 tilt = glm::translate(Engine::Matrix4(1.0f), Vector3(0, 2.75f, z0)) *
                                   glm::rotate(Engine::Matrix4(1.0f), glm::radians(-25.0f), Vector3(1, 0, 0));
            m.AddBox({(s0 + s1) * 0.5f, 0, -0.55f}, {s1 - s0, 0.04f, 1.1f}, col, Surface::Cloth, {}, 0, tilt);
        }
    };
    window(x0 + 1.0f, doorLo - 1.2f);
    window(doorHi + 1.2f, x1 - 1.0f);
    // The sign board over the door and the cornice along the top.
    float mid = (doorLo + doorHi) * 0.5f;
    Slab(m, {mid - 3.2f, 3.0f, z0 - 0.14f}, {mid + 3.2f, 4.0f, z0}, {0.13f, 0.32f, 0.24f}, Surface::Plain);
    Slab(m, {mid - 3.3f, 2.95f, z0 - 0.16f}, {mid + 3.3f, 3.0f, z0}, trim, Surface::Plain);
    // Half way up the board and 0.02 in front of its face, so the lettering does not flicker
    // against it.
    out.signPosition = Vector3(mid, 3.5f, z0 - 0.16f);
    Slab(m, {x0 - 0.1f, kParapet - 0.15f, z0 - 0.2f}, {x1 + 0.1f, kParapet + 0.1f, z1}, trim, Surface::Plain);
    Slab(m, {x0, 0, z0 - 0.06f}, {x1, 0.3f, z0}, Vector3(0.45f), Surface::Pavement);
}

void OtherWalls(Mesh& m, const Box2& b) {
    const Vector3 brick(0.58f, 0.36f, 0.3f);
    float x0 = b.min.x - 0.32f, x1 = b.max.x + 0.32f, z1 = b.max.y + 0.32f;
    // The side walls begin where the façade's brick ends, 0.16 in front of the box, and share its
    // outer x, so the corners close.
    Slab(m, {x0, 0, b.min.y - 0.16f}, {x0 + 0.16f, kParapet, z1}, brick, Surface::Brick);
    Slab(m, {x1 - 0.16f, 0, b.min.y - 0.16f}, {x1, kParapet, z1}, brick, Surface::Brick);
    Slab(m, {x0, 0, z1 - 0.16f}, {x1, kParapet, z1}, brick, Surface::Brick);
    // The roof, for whoever looks down from the buildings around.
    Slab(m, {x0, kParapet - 0.3f, b.min.y - 0.16f}, {x1, kParapet - 0.2f, z1}, Vector3(0.35f), Surface::Asphalt);
}

// The street in front: kerb, road with its centre line, the far pavement, trees, lamps
// and the buildings across and beside.
void Street(Mesh& m, const std::vector<Quillfen::SceneRect>& outdoor, const Box2& b) {
    float near = 0;  // the street side of the near pavement
    // Takes the outdoor floor reaching furthest towards the street; with none, the street begins
    // at z = 0.
    for (const auto& r : outdoor) near = std::min(near, r.min.y);
    const float roadFar = near - 10, farWalk = roadFar - 5;
    const float x0 = b.min.x - 70, x1 = b.max.x + 70;
    const Vector3 concrete(0.54f, 0.53f, 0.5f);
    // Ground far out, so the horizon is not a void.
    Floor(m, {x0 - 150, farWalk - 150}, {x1 + 150, b.max.y + 150}, -0.2f, {0.42f, 0.45f, 0.36f}, Surface::Asphalt);
    Floor(m, {x0, roadFar}, {x1, near}, kRoadTop, {0.24f, 0.24f, 0.25f}, Surface::Asphalt);
    // Dashes of 3 with gaps of 3, raised 0.01 above the asphalt so the two don't share a plane.
    for (float x = x0; x < x1; x += 6)
        Slab(m, {x, kRoadTop, (near + roadFar) * 0.5f - 0.07f}, {x + 3, kRoadTop + 0.01f, (near + roadFar) * 0.5f + 0.07f},
             {0.9f, 0.9f, 0.85f}, Surface::Plain);
    Slab(m, {x0, -0.2f, near - 0.18f}, {x1, 0.0f, near}, concrete * 0.9f, Surface::Plain);
    Slab(m, {x0, -0.2f, farWalk}, {x1, 0.0f, roadFar}, concrete, Surface::Pavement);
    // Pavement either side of the authored one, and the plots beside the store.
    for (const auto& r : outdoor) {
        // Fills what the authored floor leaves uncovered up to the street's ends. Its top lies a
        // millimetre below the authored floor's, which therefore wins wherever they meet.
        if (r.min.x > x0) Slab(m, {x0, -0.2f, r.min.y}, {r.min.x, -0.001f, r.max.y}, concrete, Surface::Pavement);
        if (r.max.x < x1) Slab(m, {r.max.x, -0.2f, r.min.y}, {x1, -0.001f, r.max.y}, concrete, Surface::Pavement);
    }
    for (int i = 0; x0 + 8 + i * 12.0f < x1; ++i) {
        float x = x0 + 8 + i * 12.0f;
        LampPost(m, {x, 0, near + 0.5f}, -0.9f);
        Tree(m, {x + 6, 0, farWalk + 1.6f}, 0.9f + 0.3f * Jitter(i, 1));
        // No near tree stands before the store or within 2 m of its sides, which keeps the shop
        // front in view.
        if (x + 6 < b.min.x - 2 || x + 6 > b.max.x + 2) Tree(m, {x + 6, 0, near + 0.9f}, 0.8f + 0.3f * Jitter(i, 2));
    }
    static const Vector3 kColors[] = {{0.78f, 0.72f, 0.62f}, {0.62f, 0.46f, 0.38f}, {0.7f, 0.7f, 0.72f},
                                      {0.82f, 0.78f, 0.66f}, {0.55f, 0.58f, 0.62f}, {0.74f, 0.6f, 0.5f}};
    // Across the street.
    float x = x0;
    // Widths run from 9 to 19, so the last building may reach past x1. Each one's front is on the
    // far pavement's edge and its depth goes away from the street.
    for (int i = 0; x < x1; ++i) {
        float w = 9 + 10 * Jitter(i, 3), h = 7 + 14 * Jitter(i, 4), d = 12 + 6 * Jitter(i, 5);
        Building(m, {x, farWalk - d}, {x + w, farWalk}, h, kColors[i % 6]);
        x += w + 0.4f;
    }
    // Beside and behind the store.
    float sideNear = near + 6.5f;
    Building(m, {b.min.x - 26, sideNear}, {b.min.x - 2.5f, b.max.y + 6}, 9.5f, kColors[3]);
    Building(m, {b.min.x - 52, sideNear}, {b.min.x - 26.4f, b.max.y + 2}, 14, kColors[1]);
    Building(m, {b.max.x + 2.5f, sideNear}, {b.max.x + 24, b.max.y + 4}, 11, kColors[2]);
    Building(m, {b.max.x + 24.4f, sideNear}, {b.max.x + 48, b.max.y + 8}, 7.5f, kColors[5]);
    Building(m, {b.min.x - 4, b.max.y + 14}, {b.max.x + 10, b.max.y + 30}, 18, kColors[4]);
}

}  // namespace

StoreDressing BuildStoreDressing(const Quillfen::StoreSceneData& store) {
    StoreDressing out;
    Mesh& m = out.mesh;
    Box2 building;
    for (const auto& s : store.sections) {
        building.Add(s.area.min);
        building.Add(s.area.max);
    }
    // Leaves both meshes empty and the interior not marked present.
    if (store.sections.empty()) return out;
    float height = 3;
    for (const auto& w : store.walls) height = std::max(height, w.height);

    static const Vector3 kTiles[] = {{0.86f, 0.84f, 0.8f}, {0.8f, 0.82f, 0.84f}, {0.84f, 0.8f, 0.74f}};
    for (const auto& s : store.sections) {
        // Expansions 0, 3 and 6 share a tint; neighbouring numbers differ.
        Floor(m, s.area.min, s.area.max, 0.0f, kTiles[s.expansion % 3], Surface::FloorTiles);
    }
    Vector2 lo = building.min, hi = building.max;
    Ceiling(m, building, height, out.interior);
    // Everything outside: seen from inside only through the open door.
    Mesh& o = out.outside;
    for (const auto& r : store.floors) Floor(o, r.min, r.max, 0.0f, {0.56f, 0.55f, 0.53f}, Surface::Pavement);
    const Quillfen::SceneFixture* gate = store.FindFixture(Quillfen::StoreNames::EntranceGate);
    // The gate fixture gives the opening's width and height, but the door stays in the front wall
    // whatever the gate's z. Without a gate, a 2.4 by 2.5 opening is centred on the front.
    float doorLo = gate ? gate->position.x - gate->size.x * 0.5f : (lo.x + hi.x) * 0.5f - 1.2f;
    float doorHi = gate ? gate->position.x + gate->size.x * 0.5f : (lo.x + hi.x) * 0.5f + 1.2f;
    float doorTop = gate ? gate->size.y : 2.5f;
    Facade(o, building, lo.y, doorLo, doorHi, doorTop, out);
    // The wall over the door, seen from inside whether or not the street is drawn.
    Slab(m, {doorLo, doorTop, lo.y - 0.15f}, {doorHi, height, lo.y + 0.15f}, {0.86f, 0.83f, 0.76f}, Surface::WallPaint);
    OtherWalls(o, building);
    Street(o, store.floors, building);
    out.door = Vector3((doorLo + doorHi) * 0.5f, doorTop * 0.5f, lo.y);
    // Half the opening's diagonal: for 2.4 by 2.5 that is 3.47 / 2, about 1.73.
    out.doorRadius = glm::length(Vector2(doorHi - doorLo, doorTop)) * 0.5f;

    out.interior.present = true;
    // The shader's test for being inside is strict, so the box reaches below the floor and above
    // the ceiling. With exact bounds, those two surfaces would be lit as if outdoors.
    out.interior.min = Vector3(lo.x, -0.5f, lo.y);
    out.interior.max = Vector3(hi.x, height + 0.05f, hi.y);
    out.interior.ceiling = height;
    return out;
}

}  // namespace Tillwick::App
