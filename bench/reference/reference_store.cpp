// The yardstick for the game's own frame: a plain OpenGL store of the same kind drawn as
// simply as OpenGL allows (a 20 x 25 x 4 m room, 24 racks of 4 shelves, 1,960 products of
// 7 meshes, 30 people, a counter; about 283,000 triangles; sun and sky light per pixel,
// Lambert and Blinn, fog, gamma). Run it beside `quillfen --benchmark` on the same display
// in the same minutes: on a shared machine only the ratio of the two means anything.
//
//   qf_reference_store [--cull] [--lod METRES] [--flush] [--frames N] [--windowed WxH] [--screenshot FILE]
#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {

using glm::mat4;
using glm::vec3;

constexpr float kPi = 3.14159265f;

// `warmUp` has no switch on the command line: those 30 frames are drawn before the `frames` that
// count, and their times are dropped.
struct Options {
    bool cull = false, flush = false;
    float lod = 0;  // 0: every product at full detail
    int frames = 300, warmUp = 30;
    int width = 1280, height = 720;
    std::string screenshot;
};

// Returns false after printing the usage line, and `main` then exits with 2. An option that lacks
// its value, or a `--windowed` value that isn't two numbers around an x, matches no branch and so
// ends in the usage branch too. `--frames` is raised to at least 1, because `main` divides by it.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on only when another argument follows, so the loop doesn't read the value
        // again as an option.
        auto next = [&](const char*& v) { return i + 1 < argc ? (v = argv[++i], true) : false; };
        const char* v = nullptr;
        if (a == "--cull") o.cull = true;
        else if (a == "--flush") o.flush = true;
        else if (a == "--lod" && next(v)) o.lod = static_cast<float>(std::atof(v));
        else if (a == "--frames" && next(v)) o.frames = std::max(1, std::atoi(v));
        else if (a == "--screenshot" && next(v)) o.screenshot = v;
        else if (a == "--windowed" && next(v) && std::sscanf(v, "%dx%d", &o.width, &o.height) == 2) {}
        else {
            std::fprintf(stderr, "usage: qf_reference_store [--cull] [--lod METRES] [--flush] [--frames N] [--windowed WxH] [--screenshot FILE]\n");
            return false;
        }
    }
    return true;
}

// Indexed triangles: position, normal, colour (linear).
struct Mesh {
    // Nine floats a vertex. `Add` and the attribute offsets in `Upload` both rely on this layout.
    std::vector<float> vertices;
    std::vector<unsigned> indices;
    // The bounds start inside out, so the first vertex sets both. They later size the far box that
    // stands in for a product.
    vec3 min{1e9f}, max{-1e9f};

    // Returns the new vertex's index: after the second vertex there are 18 floats, and 18 / 9 - 1
    // = 1.
    unsigned Add(const vec3& p, const vec3& n, const vec3& c) {
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b});
        min = glm::min(min, p);
        max = glm::max(max, p);
        return static_cast<unsigned>(vertices.size() / 9 - 1);
    }
    std::size_t triangles() const { return indices.size() / 3; }

    // Counter-clockwise seen from outside.
    void Box(const vec3& lo, const vec3& hi, const vec3& c) {
        // `lo` must lie below `hi` on each axis; a negative half size would put faces on the wrong
        // side of the box.
        const vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (const vec3& f : n) {
            // `u` must not be parallel to `f`, or the cross product is zero and the face shrinks
            // to nothing. Faces that look up or down therefore take z instead of y.
            vec3 u = std::abs(f.y) > 0.5f ? vec3(0, 0, 1) : vec3(0, 1, 0);
            vec3 w = glm::cross(u, f);  // u x w = f: counter-clockwise around f
            vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
            // `f`, `w` and `u` each lie along a different axis, so their sum has 1 or -1 in each
            // component and the product with `half` lands on a corner. For f = +z, u is +y and w
            // is +x, which makes (-1, -1) the lower left corner seen from outside.
            auto at = [&](float a, float b) { return centre + (f + w * a + u * b) * half; };
            // The corners aren't shared between faces, since each face needs its own flat normal:
            // 24 vertices and 12 triangles a box.
            unsigned i0 = Add(at(-1, -1), f, c), i1 = Add(at(1, -1), f, c), i2 = Add(at(1, 1), f, c), i3 = Add(at(-1, 1), f, c);
            indices.insert(indices.end(), {i0, i1, i2, i0, i2, i3});
        }
    }

    // A solid of revolution about +y from (radius, height) pairs, closed at both ends.
    void Lathe(const std::vector<glm::vec2>& profile, int sides, const vec3& c, const vec3& at = vec3(0)) {
        // The profile needs at least two points and must run from the bottom up: the side normals,
        // the winding and the two caps depend on that direction. The result has 2 x sides x rings
        // triangles, caps included, so 12 sides and 2 rings give 48.
        const std::size_t rings = profile.size();
        // The last vertex of a ring repeats the first at a full turn, so `a + 1` below is right on
        // the last side without wrapping round.
        std::vector<unsigned> ring(rings * static_cast<std::size_t>(sides + 1));
        for (std::size_t r = 0; r < rings; ++r) {
            // The slope runs from the point before to the point after, held at the ends, which
            // smooths the normal across rings. Turning it by a quarter gives the outward
            // direction: a straight wall has d = (0, h), hence (1, 0). The points on both sides of
            // a ring must differ, or there is no direction to normalise.
            glm::vec2 d = profile[std::min(r + 1, rings - 1)] - profile[r > 0 ? r - 1 : 0];
            glm::vec2 outward = glm::normalize(glm::vec2(d.y, -d.x));
            for (int s = 0; s <= sides; ++s) {
                float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
                vec3 dir(std::cos(a), 0, std::sin(a));
                vec3 p = at + dir * profile[r].x + vec3(0, profile[r].y, 0);
                ring[r * static_cast<std::size_t>(sides + 1) + static_cast<std::size_t>(s)] =
                    Add(p, glm::normalize(dir * outward.x + vec3(0, outward.y, 0)), c);
            }
        }
        for (std::size_t r = 0; r + 1 < rings; ++r)
            for (int s = 0; s < sides; ++s) {
                // `a` and `b` are on the lower ring, `d` and `e` straight above them. The angle
                // grows from +x towards +z, so going up first and then along gives
                // counter-clockwise triangles from outside, as back-face culling needs.
                unsigned a = ring[r * static_cast<std::size_t>(sides + 1) + static_cast<std::size_t>(s)], b = a + 1;
                unsigned d = a + static_cast<unsigned>(sides + 1), e = d + 1;
                indices.insert(indices.end(), {a, d, e, a, e, b});
            }
        // A cap adds its own rim instead of reusing the ring, because its normal is vertical while
        // the ring's normals follow the wall.
        auto cap = [&](std::size_t r, float ny) {
            unsigned centre = Add(at + vec3(0, profile[r].y, 0), vec3(0, ny, 0), c);
            std::vector<unsigned> rim;
            for (int s = 0; s <= sides; ++s) {
                float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
                rim.push_back(Add(at + vec3(std::cos(a) * profile[r].x, profile[r].y, std::sin(a) * profile[r].x), vec3(0, ny, 0), c));
            }
            for (int s = 0; s < sides; ++s) {
                // Growing angles run clockwise seen from above, so the top cap takes its rim
                // backwards and the bottom cap takes it forwards.
                if (ny > 0) indices.insert(indices.end(), {centre, rim[static_cast<std::size_t>(s) + 1], rim[static_cast<std::size_t>(s)]});
                else indices.insert(indices.end(), {centre, rim[static_cast<std::size_t>(s)], rim[static_cast<std::size_t>(s) + 1]});
            }
        };
        cap(0, -1);
        cap(rings - 1, 1);
    }

    void Sphere(const vec3& centre, float radius, int rings, int sides, const vec3& c) {
        // The profile climbs from the south pole to the north in equal angles: 8 rings give 9
        // points, 22.5 degrees apart.
        std::vector<glm::vec2> profile;
        for (int r = 0; r <= rings; ++r) {
            float t = kPi * static_cast<float>(r) / static_cast<float>(rings) - kPi / 2;
            // At the poles the cosine is zero give or take a rounding error. The floor keeps the
            // radius positive, so the ring can't turn inside out and the cap keeps a small area.
            profile.emplace_back(std::max(0.0005f, std::cos(t) * radius), std::sin(t) * radius);
        }
        Lathe(profile, sides, c, centre);
    }
};

// The seven products, each within a box about 0.08-0.1 m wide.
std::vector<Mesh> ProductMeshes() {
    // The position in this vector is the number kept in `Product::mesh`. The meshes are white, so
    // the instance colour shows unchanged, and they stand on y = 0, so a product can be placed by
    // the height of its shelf.
    std::vector<Mesh> m(7);
    m[0].Lathe({{0.035f, 0}, {0.037f, 0.02f}, {0.037f, 0.16f}, {0.033f, 0.19f}, {0.022f, 0.22f}, {0.013f, 0.25f},
                {0.012f, 0.28f}, {0.014f, 0.29f}, {0.014f, 0.3f}, {0.01f, 0.3f}}, 16, vec3(1));            // bottle
    m[1].Lathe({{0.033f, 0}, {0.033f, 0.12f}}, 12, vec3(1));                                             // can
    m[2].Box(vec3(-0.045f, 0, -0.03f), vec3(0.045f, 0.2f, 0.03f), vec3(1));                            // cereal box
    m[3].Lathe({{0.04f, 0}, {0.042f, 0.02f}, {0.042f, 0.1f}, {0.034f, 0.12f}, {0.034f, 0.14f}, {0.036f, 0.145f}, {0.03f, 0.15f}},
               12, vec3(1));                                                                             // jar
    // Four sides make a square prism with its corners on the x and z axes.
    m[4].Lathe({{0.04f, 0}, {0.04f, 0.18f}, {0.028f, 0.2f}}, 4, vec3(1));                              // carton
    m[5].Sphere(vec3(0, 0.04f, 0), 0.04f, 8, 12, vec3(1));                                              // fruit
    m[6].Lathe({{0.03f, 0}, {0.032f, 0.02f}, {0.032f, 0.15f}, {0.026f, 0.18f}, {0.012f, 0.2f}, {0.012f, 0.22f}, {0.015f, 0.23f},
                {0.01f, 0.23f}}, 12, vec3(1));                                                           // spray
    return m;
}

// A standing person of about 520 triangles, facing +z.
Mesh Person() {
    Mesh p;
    // The shader multiplies the vertex colour by the instance colour, so the white shirt takes the
    // palette colour as it is, while skin and legs are tinted by it.
    vec3 skin(0.8f, 0.55f, 0.4f), shirt(1), legs(0.12f, 0.14f, 0.25f);
    p.Sphere(vec3(0, 1.62f, 0), 0.12f, 8, 12, skin);
    p.Lathe({{0.17f, 0.9f}, {0.2f, 1.1f}, {0.21f, 1.3f}, {0.19f, 1.42f}, {0.08f, 1.48f}}, 12, shirt);
    p.Lathe({{0.07f, 0}, {0.08f, 0.45f}, {0.09f, 0.9f}}, 8, legs, vec3(-0.1f, 0, 0));
    p.Lathe({{0.07f, 0}, {0.08f, 0.45f}, {0.09f, 0.9f}}, 8, legs, vec3(0.1f, 0, 0));
    p.Lathe({{0.04f, 0.75f}, {0.05f, 1.1f}, {0.06f, 1.4f}}, 8, shirt, vec3(-0.26f, 0, 0));
    p.Lathe({{0.04f, 0.75f}, {0.05f, 1.1f}, {0.06f, 1.4f}}, 8, shirt, vec3(0.26f, 0, 0));
    return p;
}

constexpr float kRackLength = 2.4f, kRackDepth = 0.5f, kRackHeight = 1.9f;
constexpr int kShelves = 4;

// One rack along z, open towards +x, back panel towards -x.
Mesh Rack() {
    Mesh r;
    vec3 metal(0.42f, 0.44f, 0.47f), shelf(0.85f, 0.86f, 0.88f);
    r.Box(vec3(-kRackDepth / 2, 0, -kRackLength / 2), vec3(-kRackDepth / 2 + 0.03f, kRackHeight, kRackLength / 2), metal);
    // Both end panels lie within the rack's length, which leaves 2.3 m between them for the
    // products.
    for (float z : {-kRackLength / 2, kRackLength / 2 - 0.05f})
        r.Box(vec3(-kRackDepth / 2, 0, z), vec3(kRackDepth / 2, kRackHeight, z + 0.05f), metal);
    for (int s = 0; s < kShelves; ++s) {
        // The shelf tops come out at 0.13, 0.58, 1.03 and 1.48 m. `BuildScene` sets the products
        // down at 0.13 + level * 0.45, so the two formulas must change together.
        float y = 0.1f + static_cast<float>(s) * 0.45f;
        r.Box(vec3(-kRackDepth / 2, y, -kRackLength / 2), vec3(kRackDepth / 2, y + 0.03f, kRackLength / 2), shelf);
    }
    return r;
}

Mesh Room() {
    Mesh m;
    // The room is seen from inside: faces wound inwards.
    vec3 lo(-10, 0, -12.5f), hi(10, 4, 12.5f);
    // The corners must run counter-clockwise as seen from within the room, or culling removes the
    // surface. `n` is used for lighting only and doesn't correct the order.
    auto quad = [&](vec3 a, vec3 b, vec3 c, vec3 d, vec3 n, vec3 col) {
        unsigned i0 = m.Add(a, n, col), i1 = m.Add(b, n, col), i2 = m.Add(c, n, col), i3 = m.Add(d, n, col);
        m.indices.insert(m.indices.end(), {i0, i1, i2, i0, i2, i3});
    };
    vec3 floor(0.55f, 0.52f, 0.48f), wall(0.7f, 0.68f, 0.64f), ceiling(0.45f, 0.45f, 0.45f);
    quad({lo.x, 0, lo.z}, {lo.x, 0, hi.z}, {hi.x, 0, hi.z}, {hi.x, 0, lo.z}, {0, 1, 0}, floor);
    quad({lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {0, -1, 0}, ceiling);
    quad({lo.x, 0, lo.z}, {hi.x, 0, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}, {0, 0, 1}, wall);
    quad({lo.x, 0, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, 0, hi.z}, {0, 0, -1}, wall);
    quad({lo.x, 0, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, 0, hi.z}, {1, 0, 0}, wall);
    quad({hi.x, 0, lo.z}, {hi.x, 0, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {-1, 0, 0}, wall);
    // 21 light strips of 2 m by 10 cm, in seven rows of three, hanging 3 cm below the ceiling.
    // They are plain white boxes and light nothing: the shader knows only the sun and the ambient
    // light.
    for (int i = -3; i <= 3; ++i)
        for (int j = -1; j <= 1; ++j) m.Box(vec3(j * 6.0f - 1, 3.97f, i * 3.4f - 0.05f), vec3(j * 6.0f + 1, 4.0f, i * 3.4f + 0.05f), vec3(1));
    return m;
}

Mesh Counter() {
    Mesh m;
    m.Box(vec3(-1.5f, 0, -0.4f), vec3(1.5f, 0.95f, 0.4f), vec3(0.45f, 0.3f, 0.2f));
    m.Box(vec3(-1.55f, 0.95f, -0.45f), vec3(1.55f, 1.0f, 0.45f), vec3(0.2f));
    m.Box(vec3(0.6f, 1.0f, -0.15f), vec3(1.0f, 1.3f, 0.15f), vec3(0.1f));
    return m;
}

// Laid out as the vertex shader reads it: four columns of the matrix, then the colour, which `pad`
// fills up to four floats. That makes five groups of 16 bytes, 80 in all, and the draw loop
// computes its offsets from this.
struct Instance {
    mat4 model;
    vec3 color;
    float pad = 0;
};

// The rack's number lets a product be skipped together with its rack, without a visibility test of
// its own.
struct Product {
    int mesh, rack;
    Instance instance;
};

struct Scene {
    // `gpu` and `batches` in `main` use the same numbers, and `main` writes 7 to 11 out as
    // literals, so a change of order here must be made there too.
    std::vector<Mesh> meshes;  // 0-6 products, 7 the far box, 8 rack, 9 person, 10 room, 11 counter
    std::vector<Product> products;
    std::vector<Instance> racks, people;
    std::vector<vec3> rackCentres;
};

// Colours picked by eye become linear by a plain 2.2 power, which the fragment shader undoes at
// the end: 0.5 turns into about 0.22.
vec3 Srgb(float r, float g, float b) { return glm::pow(vec3(r, g, b), vec3(2.2f)); }

Scene BuildScene() {
    Scene s;
    s.meshes = ProductMeshes();
    Mesh far;
    // One unit wide, high and deep, standing on y = 0 like the products, so scaling it by a
    // product's extents gives that product's bounding box.
    far.Box(vec3(-0.5f, 0, -0.5f), vec3(0.5f, 1, 0.5f), vec3(1));
    s.meshes.push_back(far);
    s.meshes.push_back(Rack());
    s.meshes.push_back(Person());
    s.meshes.push_back(Room());
    s.meshes.push_back(Counter());
    const vec3 palette[8] = {Srgb(0.45f, 0.25f, 0.12f), Srgb(0.9f, 0.45f, 0.1f), Srgb(0.9f, 0.9f, 0.9f), Srgb(0.6f, 0.2f, 0.6f),
                             Srgb(0.2f, 0.5f, 0.2f), Srgb(0.85f, 0.7f, 0.1f), Srgb(0.2f, 0.3f, 0.7f), Srgb(0.8f, 0.2f, 0.2f)};
    // Six rows of four racks, back to back in pairs so the aisles face each other.
    for (int row = 0; row < 6; ++row)
        for (int k = 0; k < 4; ++k) {
            // The pairs stand at x = -7.5, -1.5 and 4.5, with their racks 0.3 m to either side.
            // Racks are 0.5 m deep, so 10 cm stay free between the two backs, and the aisle around
            // x = -4.5 is 4.9 m wide.
            float x = -7.5f + static_cast<float>(row / 2) * 6.0f + (row % 2 ? 0.3f : -0.3f);
            float z = -6 + static_cast<float>(k) * (kRackLength + 0.05f);
            // A rack opens towards +x, so the even rows, on the -x side of their pair, are turned
            // by half a turn.
            float yaw = row % 2 ? 0.0f : kPi;
            Instance r;
            r.model = glm::rotate(glm::translate(mat4(1), vec3(x, 0, z)), yaw, vec3(0, 1, 0));
            r.color = vec3(1);
            s.racks.push_back(r);
            s.rackCentres.push_back(vec3(x, kRackHeight / 2, z));
        }
    // 96 shelves take 20 products each, 1,920 in all; the remaining 40 go into a 21st slot on the
    // first 40 shelves.
    constexpr int kProducts = 1960, kShelfCount = 24 * kShelves;
    for (int p = 0; p < kProducts; ++p) {
        // Products are dealt out one per shelf in turn. Product 1000 falls on shelf 40 in slot 10,
        // which is rack 10, level 0; its mesh is 30 % 7 = 2 and its z is 0, the middle of the
        // shelf.
        int shelf = p % kShelfCount, slot = p / kShelfCount, rack = shelf / kShelves, level = shelf % kShelves;
        // Mesh and colour depend on rack and level alone, so a shelf holds a single kind of
        // product in a single colour.
        int mesh = (rack * 3 + level) % 7;
        // Slots are 11 cm apart, from -1.1 to 1.1 m, which keeps the 21st slot clear of the end
        // panel.
        float z = -kRackLength / 2 + 0.1f + static_cast<float>(slot) * (kRackLength - 0.2f) / 20.0f;
        Product product{mesh, rack, {}};
        // The place on the shelf is given in the rack's own space and then carried along by the
        // rack's matrix, so products in turned racks also stand towards their aisle.
        product.instance.model = s.racks[static_cast<std::size_t>(rack)].model *
                                 glm::translate(mat4(1), vec3(0.05f, 0.13f + static_cast<float>(level) * 0.45f, z));
        product.instance.color = palette[static_cast<std::size_t>((rack + level * 5) % 8)];
        s.products.push_back(product);
    }
    for (int i = 0; i < 30; ++i) {
        Instance person;
        // Three files of ten people, around x = -4.5, 1.5 and 7.5, stepping 0.4 m left and right
        // in turn.
        float x = -4.5f + static_cast<float>(i % 3) * 6.0f + (i % 2 ? 0.4f : -0.4f);
        float z = -7 + static_cast<float>(i / 3) * 1.6f;
        person.model = glm::rotate(glm::translate(mat4(1), vec3(x, 0, z)), static_cast<float>(i) * 1.3f, vec3(0, 1, 0));
        person.color = palette[static_cast<std::size_t>(i % 8)];
        s.people.push_back(person);
    }
    return s;
}

// A mat4 attribute takes one location per column, so `iModel` fills 3 to 6 and the colour comes at
// 7. Normals need no inverse transpose here: models only turn and move, apart from the far box,
// whose normals lie along the axes it is scaled on. The fragment shader restores their length.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aColor;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec3 vColor;
void main() {
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iModel) * aNormal;
    vColor = aColor * iColor.rgb;
    gl_Position = uViewProj * world;
}
)";

// `uSunDir` points the way the light travels, hence the minus. Ambient light blends from the
// ground colour for normals facing down to the sky colour for those facing up. Fog grows with
// distance from the eye, to about 18% at 10 m. All this is computed in linear colour, so the gamma
// power must come last.
const char* kFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vColor;
uniform vec3 uEye;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 L = -uSunDir;
    vec3 V = normalize(uEye - vWorld);
    vec3 H = normalize(L + V);
    vec3 sky = vec3(0.55, 0.62, 0.72), ground = vec3(0.3, 0.28, 0.25);
    vec3 ambient = mix(ground, sky, n.y * 0.5 + 0.5) * 0.6;
    float ndl = max(dot(n, L), 0.0);
    vec3 color = vColor * (ambient + vec3(1.0, 0.97, 0.9) * ndl * 0.8) + vec3(0.25) * pow(max(dot(n, H), 0.0), 32.0) * step(0.0, ndl);
    float fog = 1.0 - exp(-length(vWorld - uEye) * 0.02);
    color = mix(color, vec3(0.6, 0.65, 0.7), fog);
    fragColor = vec4(pow(color, vec3(1.0 / 2.2)), 1.0);
}
)";

GLuint Program() {
    auto compile = [](GLenum kind, const char* src) {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        // A compile error is only printed, with up to 1,023 characters of the driver's log; the
        // shader is still returned and attached.
        if (!ok) {
            char log[1024];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "shader: %s\n", log);
        }
        return s;
    };
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(p);
    return p;
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indices = 0;
};

GpuMesh Upload(const Mesh& m, GLuint instances) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(float)), m.vertices.data(), GL_STATIC_DRAW);
    // Position, normal and colour start at bytes 0, 12 and 24 of a 36-byte vertex.
    for (GLuint a = 0; a < 3; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 3, GL_FLOAT, GL_FALSE, 9 * sizeof(float), reinterpret_cast<void*>(a * 3 * sizeof(float)));
    }
    // The vertex array remembers this binding, so it must be made while `g.vao` is bound; the draw
    // then needs no index buffer of its own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(unsigned)), m.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    // The five instance attributes step once per instance instead of once per vertex. Their
    // pointers are left to the draw loop, since the place of a batch in the shared buffer changes
    // with what is visible.
    for (GLuint a = 3; a < 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indices = static_cast<GLsizei>(m.indices.size());
    return g;
}

bool SphereVisible(const mat4& m, const vec3& c, float r) {
    // With `m` a view-projection matrix, the frustum planes are sums and differences of its last
    // row and the others, so `c` must be in world space. GLM stores columns, hence `glm::row`.
    glm::vec4 rows[4] = {glm::row(m, 0), glm::row(m, 1), glm::row(m, 2), glm::row(m, 3)};
    // The planes aren't normalised, so the radius is scaled by the normal's length instead. Only a
    // sphere wholly behind one plane is rejected; one just outside a corner of the frustum may
    // still pass, which costs a draw but loses nothing visible.
    for (const glm::vec4& p : {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1], rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]})
        if (glm::dot(vec3(p), c) + p.w < -r * glm::length(vec3(p))) return false;
    return true;
}

// Processor time so far, of every thread or of the calling one.
double CpuMs(int who) {
    // Zeroed first, so a failed call reads as no time. User and system time are added together.
    rusage u{};
    getrusage(who, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Nearest rank, on a copy because sorting would disturb the caller's order. Of 300 times, the 99th
// percentile is the 297th smallest, at index 296. No values give 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
}

// The back buffer as a PNG, rows flipped to start at the top.
void SaveScreenshot(const std::string& file, int w, int h) {
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3), rows(px.size());
    // Rows are packed without padding, as `px` is sized. With the default alignment of 4, a width
    // of 1281 would take 3,844 bytes a row instead of 3,843 and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    for (int y = 0; y < h; ++y) std::memcpy(&rows[static_cast<std::size_t>(y) * row], &px[static_cast<std::size_t>(h - 1 - y) * row], row);
    if (!stbi_write_png(file.c_str(), w, h, 3, rows.data(), static_cast<int>(row))) std::fprintf(stderr, "cannot write %s\n", file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "qf_reference_store: %s\n", SDL_GetError());
        return 1;
    }
    // The attributes apply to windows and contexts created later, so they must be set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("reference store", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, SDL_WINDOW_OPENGL);
    // A failed window leaves the context null too, so one check covers both.
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "qf_reference_store: %s\n", SDL_GetError());
        return 1;
    }
    // Without waiting for the display's refresh, a swap doesn't hold back the loop.
    SDL_GL_SetSwapInterval(0);

    Scene scene = BuildScene();
    GLuint instanceBuffer = 0;
    glGenBuffers(1, &instanceBuffer);
    std::vector<GpuMesh> gpu;
    for (const Mesh& m : scene.meshes) gpu.push_back(Upload(m, instanceBuffer));
    GLuint program = Program();
    // Uniforms go to the program in use, so this comes before the first of them. Sun, camera and
    // eye stay fixed for the whole run and are set just once.
    glUseProgram(program);
    vec3 sun = glm::normalize(vec3(-0.45f, -0.8f, 0.4f));
    glUniform3fv(glGetUniformLocation(program, "uSunDir"), 1, glm::value_ptr(sun));
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);

    // Down the middle aisle from its far end, as a shopper sees it.
    const vec3 eye(-4.5f, 1.6f, 7.0f);
    const mat4 view = glm::lookAt(eye, vec3(-4.5f, 1.3f, -8.0f), vec3(0, 1, 0));
    const mat4 projection = glm::perspective(glm::radians(60.0f), static_cast<float>(o.width) / static_cast<float>(o.height), 0.05f, 100.0f);
    const mat4 viewProj = projection * view;
    glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(glGetUniformLocation(program, "uEye"), 1, glm::value_ptr(eye));
    // Half the rack's diagonal, about 1.55 m: a sphere of that size around the rack's centre holds
    // it whichever way it is turned.
    const float rackRadius = std::sqrt(kRackLength * kRackLength + kRackHeight * kRackHeight + kRackDepth * kRackDepth) / 2;

    // One list per mesh, filled anew each frame; clearing keeps the memory, so later frames seldom
    // allocate.
    std::vector<std::vector<Instance>> batches(scene.meshes.size());
    std::vector<Instance> all;
    std::vector<double> ms;
    long long triangles = 0;
    int draws = 0;
    double cpuStart = 0, mainStart = 0;
    for (int frame = 0; frame < o.warmUp + o.frames; ++frame) {
        // Processor time is counted from the first frame after the warm-up, leaving out setup and
        // the first, slower frames.
        if (frame == o.warmUp) {
            cpuStart = CpuMs(RUSAGE_SELF);
            mainStart = CpuMs(RUSAGE_THREAD);
        }
        auto start = std::chrono::steady_clock::now();
        SDL_Event e;
        // Events are drained so that the window stays responsive, and then ignored: the run ends
        // only with its frame count.
        while (SDL_PollEvent(&e)) {}
        for (auto& b : batches) b.clear();
        std::vector<bool> rackShown(scene.racks.size(), true);
        for (std::size_t r = 0; r < scene.racks.size(); ++r) {
            if (o.cull) rackShown[r] = SphereVisible(viewProj, scene.rackCentres[r], rackRadius);
            if (rackShown[r]) batches[8].push_back(scene.racks[r]);
        }
        for (const Product& p : scene.products) {
            if (!rackShown[static_cast<std::size_t>(p.rack)]) continue;
            // The matrix's last column is the product's position in the world, at its base.
            vec3 at(p.instance.model[3]);
            if (o.lod > 0 && glm::distance(at, eye) > o.lod) {
                Instance box = p.instance;
                const Mesh& m = scene.meshes[static_cast<std::size_t>(p.mesh)];
                // Moves the unit box under the middle of the mesh and stretches it to the mesh's
                // extents; a can becomes a box of 0.066 x 0.12 x 0.066 m. Colour and orientation
                // come from the product's own instance.
                box.model = p.instance.model * glm::translate(mat4(1), vec3((m.min.x + m.max.x) / 2, m.min.y, (m.min.z + m.max.z) / 2)) *
                            glm::scale(mat4(1), m.max - m.min);
                batches[7].push_back(box);
            } else {
                batches[static_cast<std::size_t>(p.mesh)].push_back(p.instance);
            }
        }
        // People are 1.74 m tall, so a sphere of 1 m around the height of 0.9 m holds them from
        // head to feet.
        for (const Instance& p : scene.people)
            if (!o.cull || SphereVisible(viewProj, vec3(p.model[3]) + vec3(0, 0.9f, 0), 1.0f)) batches[9].push_back(p);
        // The room and the counter skip the visibility test, so they are part of the counts with
        // `--cull` as well.
        batches[10].push_back({mat4(1), vec3(1), 0});
        Instance counter{glm::translate(mat4(1), vec3(5, 0, 10)), vec3(1), 0};
        batches[11].push_back(counter);

        all.clear();
        // The batches lie end to end in mesh order, the order in which the draw loop below walks
        // them.
        for (const auto& b : batches) all.insert(all.end(), b.begin(), b.end());
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(Instance)), all.data(), GL_STREAM_DRAW);
        glClearColor(0.6f, 0.65f, 0.7f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Reset each frame, so the report shows the figures of the last one.
        triangles = 0;
        draws = 0;
        std::size_t first = 0;
        for (std::size_t m = 0; m < batches.size(); ++m) {
            if (batches[m].empty()) continue;
            glBindVertexArray(gpu[m].vao);
            // OpenGL 3.3 can't start a draw at a chosen instance, so the pointers are moved to the
            // batch's first one instead. They refer to the buffer bound at the time of the call,
            // which is why `instanceBuffer` must still be bound here.
            for (GLuint c = 0; c < 5; ++c)
                glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                      reinterpret_cast<void*>(first * sizeof(Instance) + c * 4 * sizeof(float)));
            glDrawElementsInstanced(GL_TRIANGLES, gpu[m].indices, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(batches[m].size()));
            if (o.flush) glFlush();
            triangles += static_cast<long long>(gpu[m].indices / 3) * static_cast<long long>(batches[m].size());
            ++draws;
            first += batches[m].size();
        }
        // Waits until everything is drawn, so the time covers the rendering and not just the
        // handing over of commands. The swap lies outside it.
        glFinish();
        double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (frame >= o.warmUp) ms.push_back(t);
        // Read before the swap, after which the back buffer's content is undefined.
        if (frame + 1 == o.warmUp + o.frames && !o.screenshot.empty()) SaveScreenshot(o.screenshot, o.width, o.height);
        SDL_GL_SwapWindow(window);
    }
    // Unlike the frame times, these spans include the swaps and, if asked for, the screenshot.
    const double cpu = (CpuMs(RUSAGE_SELF) - cpuStart) / o.frames, main = (CpuMs(RUSAGE_THREAD) - mainStart) / o.frames;
    // Sets the number of threads of Mesa's software renderer, so it is printed with the result for
    // comparison.
    const char* threads = std::getenv("LP_NUM_THREADS");
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The temporary string for the distance lives until the whole call ends, so its `c_str()` is
    // valid while printing. It is cut to four characters: 6 m prints as 6.00.
    std::printf("reference: %dx%d, cull %s, lod %s, flush %s, LP_NUM_THREADS=%s, %s: median %.2f ms, p99 %.2f ms over %d frames; "
                "processor time per frame %.2f ms in all threads, %.2f ms in the main thread; %lld triangles in %d draws\n",
                o.width, o.height, o.cull ? "on" : "off", o.lod > 0 ? (std::to_string(o.lod).substr(0, 4) + " m").c_str() : "off",
                o.flush ? "on" : "off", threads ? threads : "default", renderer ? renderer : "?", Percentile(ms, 50), Percentile(ms, 99),
                o.frames, cpu, main, triangles, draws);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
