// Mesh parts and the mesh library.
#include "app/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace Tillwick::App {

using Engine::Matrix4;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

Vector3 Point(const Matrix4& m, const Vector3& p) { return Vector3(m * Engine::Vector4(p, 1.0f)); }
// The inverse transpose keeps a normal at right angles to its face when the matrix stretches axes
// unevenly; the matrix itself would tilt it. The matrix must be invertible, so no axis may be
// scaled to zero.
Vector3 Direction(const Matrix4& m, const Vector3& n) {
    return glm::normalize(glm::mat3(glm::transpose(glm::inverse(m))) * n);
}

// Height `t` runs from 0 at the foot to 1 at the top and is clamped. With base 0.6 and top 1,
// halfway up gives 0.8.
float Shade(const Occlusion& ao, float t) { return ao.base + (ao.top - ao.base) * std::clamp(t, 0.0f, 1.0f); }

}  // namespace

void Mesh::AddBox(const Vector3& center, const Vector3& size, const Vector3& color, Surface surface, Occlusion ao,
                  unsigned skipFaces, const Matrix4& transform) {
    static const Vector3 kNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int f = 0; f < 6; ++f) {
        if (skipFaces & (1u << f)) continue;
        Vector3 n = kNormals[f];
        // For top and bottom faces the cross product gives the second axis directly. For side
        // faces `a` starts as up and is swapped into `b`, which leaves those corners wound against
        // the normal; Pack() turns such triangles round.
        Vector3 a = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 b = glm::cross(n, a);
        if (std::abs(n.y) <= 0.5f) std::swap(a, b);  // u runs along the ground, v upwards
        Vector3 c = n * 0.5f;
        Vector3 corners[4] = {c - a * 0.5f - b * 0.5f, c + a * 0.5f - b * 0.5f, c + a * 0.5f + b * 0.5f,
                              c - a * 0.5f + b * 0.5f};
        Vector3 worldNormal = Direction(transform, n);
        // Multiplying an axis by `size` picks the side it runs along. A box of size (2, 1, 0.5)
        // has a +x face with u from 0 to 0.5 and v from 0 to 1. The transform is not counted, so
        // scaling there stretches the pattern.
        float ua = glm::length(a * size), vb = glm::length(b * size);
        for (int i : {0, 1, 2, 0, 2, 3}) {
            Vector3 local = center + corners[i] * size;
            Vertex v;
            v.position = Point(transform, local);
            v.normal = worldNormal;
            // The shade follows the height within the untransformed box, so a box laid on its side
            // by the transform keeps its dark end where its foot was.
            v.color = color * Shade(ao, corners[i].y + 0.5f);
            v.uv = Vector2((glm::dot(corners[i], a) + 0.5f) * ua, (glm::dot(corners[i], b) + 0.5f) * vb);
            v.surface = static_cast<float>(surface);
            vertices.push_back(v);
        }
    }
}

void Mesh::AddCylinder(const Vector3& base, float radius, float height, const Vector3& color, Surface surface,
                       int sides, Occlusion ao, const Matrix4& transform) {
    sides = std::max(3, sides);
    auto push = [&](const Vector3& p, const Vector3& n, float shade, Vector2 uv) {
        Vertex v;
        v.position = Point(transform, base + p);
        v.normal = Direction(transform, n);
        v.color = color * shade;
        v.uv = uv;
        v.surface = static_cast<float>(surface);
        vertices.push_back(v);
    };
    // u is the arc length, so a pattern keeps its size on thick and thin cylinders. The last side
    // ends at the full circumference and not back at 0, which keeps the pattern continuous up to
    // the seam.
    float around = 2 * kPi * radius;
    for (int i = 0; i < sides; ++i) {
        float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        Vector3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        Vector3 p0 = d0 * radius, p1 = d1 * radius, up(0, height, 0);
        float u0 = around * i / sides, u1 = around * (i + 1) / sides;
        float lo = Shade(ao, 0), hi = Shade(ao, 1);
        // Each side corner takes the radial direction as its normal, so neighbouring sides share
        // normals and the light runs smoothly round. The lid repeats the rim with upward normals,
        // which keeps its edge sharp.
        push(p0, d0, lo, {u0, 0});
        push(p1, d1, lo, {u1, 0});
        push(p1 + up, d1, hi, {u1, height});
        push(p0, d0, lo, {u0, 0});
        push(p1 + up, d1, hi, {u1, height});
        push(p0 + up, d0, hi, {u0, height});
        // The lid; the foot stands on something and is never seen.
        push(up, {0, 1, 0}, hi, {0, 0});
        push(p0 + up, {0, 1, 0}, hi, {p0.x, p0.z});
        push(p1 + up, {0, 1, 0}, hi, {p1.x, p1.z});
    }
}

void Mesh::AddSphere(const Vector3& center, float radius, const Vector3& color, Surface surface, int rings, int sides,
                     const Matrix4& transform) {
    rings = std::max(2, rings);
    sides = std::max(3, sides);
    // Row 0 is the top pole and row `rings` the bottom one. The result has length 1, so it serves
    // as both the normal and, times the radius, the position.
    auto at = [&](int r, int s) {
        float theta = kPi * r / rings, phi = 2 * kPi * s / sides;
        return Vector3(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
    };
    auto push = [&](const Vector3& d, int r, int s) {
        Vertex v;
        v.position = Point(transform, center + d * radius);
        v.normal = Direction(transform, d);
        // Darker underneath, where the sphere turns away from the light around it.
        v.color = color * (0.8f + 0.2f * (d.y * 0.5f + 0.5f));
        v.uv = Vector2(static_cast<float>(s) / sides, static_cast<float>(r) / rings) * (2 * kPi * radius);
        v.surface = static_cast<float>(surface);
        vertices.push_back(v);
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < sides; ++s) {
            Vector3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            // At the top pole `a` and `d` coincide, and at the bottom pole `b` and `c` do, so the
            // triangle without area is left out there. That makes 2 * sides * (rings - 1)
            // triangles: 100 for 6 rings and 10 sides.
            if (r > 0) {
                push(a, r, s);
                push(b, r + 1, s);
                push(d, r, s + 1);
            }
            if (r < rings - 1) {
                push(d, r, s + 1);
                push(b, r + 1, s);
                push(c, r + 1, s + 1);
            }
        }
    }
}

void Mesh::AddQuad(const Vector3 corners[4], const Vector3& normal, const Vector3 colors[4], Surface surface) {
    // The uv axes lie in the quad's plane, with u along the first edge. Corners 0 and 1 must
    // therefore differ, and `normal` must have length 1, since it is stored as given and also
    // scales v.
    Vector3 u = glm::normalize(corners[1] - corners[0]);
    Vector3 w = glm::cross(normal, u);
    for (int i : {0, 1, 2, 0, 2, 3}) {
        Vertex v;
        v.position = corners[i];
        v.normal = normal;
        v.color = colors[i];
        Vector3 d = corners[i] - corners[0];
        v.uv = Vector2(glm::dot(d, u), glm::dot(d, w));
        v.surface = static_cast<float>(surface);
        vertices.push_back(v);
    }
}

// Colour, uv and surface are carried over as they are. `other` must be a different mesh, because
// adding vertices can move the list being walked.
void Mesh::Append(const Mesh& other, const Matrix4& transform) {
    for (Vertex v : other.vertices) {
        v.position = Point(transform, v.position);
        v.normal = Direction(transform, v.normal);
        vertices.push_back(v);
    }
}

// Measured from the origin, not from the mesh's middle: a mesh reaching from (0, 0, 0) to (3, 4,
// 0) gets 5, not 2.5. Turning the mesh about its origin thus never takes it outside the sphere.
float Mesh::BoundingRadius() const {
    float r = 0;
    for (const Vertex& v : vertices) r = std::max(r, glm::length(v.position));
    return r;
}

Vector3 Mesh::Min() const {
    // An empty mesh reports 0 here and in Max(), not the huge starting value.
    Vector3 m(vertices.empty() ? 0.0f : 1e30f);
    for (const Vertex& v : vertices) m = glm::min(m, v.position);
    return m;
}

Vector3 Mesh::Max() const {
    Vector3 m(vertices.empty() ? 0.0f : -1e30f);
    for (const Vertex& v : vertices) m = glm::max(m, v.position);
    return m;
}

// Negative channels are cut to 0 first, as a fractional power of them is undefined. A channel of
// 0.5 becomes about 0.218; 0 and 1 stay put.
Vector3 LinearColor(const Vector3& c) { return glm::pow(glm::max(c, Vector3(0.0f)), Vector3(2.2f)); }

namespace {

using PackedVertex = std::array<float, PackedMesh::kVertexFloats>;

struct VertexHash {
    std::size_t operator()(const PackedVertex& v) const {
        std::size_t h = 1469598103934665603ull;
        for (float f : v) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
        return h;
    }
};

// The order must match PackedMesh::kVertexFloats, and Pack() reads the position back from the
// first three. The surface is left out because the range carries it, so two surfaces can share a
// stored corner.
PackedVertex PackVertex(const Vertex& v) {
    Vector3 c = LinearColor(v.color);
    return {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, c.r, c.g, c.b, v.uv.x, v.uv.y};
}

}  // namespace

PackedMesh Pack(const Mesh& mesh) {
    PackedMesh out;
    const std::size_t triangles = mesh.vertices.size() / 3;
    // Triangles by surface, in the order they were built within each.
    std::vector<std::size_t> order(triangles);
    for (std::size_t t = 0; t < triangles; ++t) order[t] = t;
    // The first corner speaks for the whole triangle.
    auto surfaceOf = [&](std::size_t t) { return static_cast<int>(std::lround(mesh.vertices[t * 3].surface)); };
    // Sorting gives each surface a single range. Triangles with surfaces 2, 0, 2 are taken in the
    // order 1, 0, 2 and yield a range of 3 indices, then one of 6.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return surfaceOf(a) < surfaceOf(b); });
    std::unordered_map<PackedVertex, unsigned, VertexHash> seen;
    auto index = [&](const Vertex& v) {
        PackedVertex p = PackVertex(v);
        // The new number is worked out before the floats are added: with 22 floats stored, the
        // next vertex is number 2. There is no tolerance, so corners differing slightly in normal,
        // colour or uv stay apart.
        auto [it, added] = seen.emplace(p, static_cast<unsigned>(out.vertices.size() / PackedMesh::kVertexFloats));
        if (added) out.vertices.insert(out.vertices.end(), p.begin(), p.end());
        return it->second;
    };
    for (std::size_t k = 0; k < order.size(); ++k) {
        std::size_t t = order[k];
        const Vertex* v = &mesh.vertices[t * 3];
        int surface = surfaceOf(t);
        if (out.ranges.empty() || static_cast<int>(out.ranges.back().surface) != surface) {
            PackedMesh::Range r;
            r.surface = static_cast<Surface>(surface);
            r.first = static_cast<unsigned>(out.indices.size());
            out.ranges.push_back(r);
        }
        // Wound about the normal the corners agree on, whichever way they were listed.
        Vector3 facing = glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
        // Corners (0,0,0), (1,0,0), (0,0,1) with normals up give a cross product of (0,-1,0) and a
        // dot product of -3, so the last two are swapped.
        bool flip = glm::dot(facing, v[0].normal + v[1].normal + v[2].normal) < 0;
        unsigned i0 = index(v[0]), i1 = index(v[flip ? 2 : 1]), i2 = index(v[flip ? 1 : 2]);
        out.indices.insert(out.indices.end(), {i0, i1, i2});
        out.ranges.back().count += 3;
    }
    // A range is only opened for a triangle, so the box always gets real corners. The sphere is
    // the one around that box: a unit cube gets 0.866.
    for (PackedMesh::Range& r : out.ranges) {
        Vector3 lo(1e30f), hi(-1e30f);
        for (unsigned i = r.first; i < r.first + r.count; ++i) {
            const float* p = &out.vertices[static_cast<std::size_t>(out.indices[i]) * PackedMesh::kVertexFloats];
            lo = glm::min(lo, Vector3(p[0], p[1], p[2]));
            hi = glm::max(hi, Vector3(p[0], p[1], p[2]));
        }
        r.centre = (lo + hi) * 0.5f;
        r.radius = glm::length(hi - lo) * 0.5f;
        r.min = lo;
        r.max = hi;
    }
    return out;
}

// The id is the position in the list, and entries are never removed, so ids stay valid. Adding a
// used name again makes a new entry and points the name at it; the old id still reaches the old
// mesh.
MeshLibrary::Id MeshLibrary::Add(const std::string& name, Mesh mesh) {
    Id id = static_cast<Id>(_entries.size());
    Entry e;
    // The radius has to be taken before the mesh is moved away.
    e.radius = mesh.BoundingRadius();
    e.mesh = std::move(mesh);
    _entries.push_back(std::move(e));
    _byName[name] = id;
    return id;
}

// Name and id stay the same, and the raised revision marks the change. An unknown id throws from
// at() before anything is altered.
void MeshLibrary::Replace(Id id, Mesh mesh) {
    Entry& e = _entries.at(static_cast<std::size_t>(id));
    e.radius = mesh.BoundingRadius();
    e.mesh = std::move(mesh);
    ++e.revision;
}

}  // namespace Tillwick::App
