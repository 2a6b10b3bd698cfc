// Meshes as the renderer uploads them: wound to their normals so back faces can be culled
// (a box's top faces up, a ceiling down), shared corners stored once, grouped by surface;
// and which pixel program each surface is drawn with.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/render/Mesh.h"
#include "app/render/SurfacePrograms.h"

namespace Tillwick::App {
namespace {

using Engine::Vector3;

// The position is the first three floats of a packed vertex. The index is widened before
// multiplying and is not checked, so it must come from the mesh's own indices.
Vector3 At(const PackedMesh& p, unsigned index) {
    const float* v = &p.vertices[static_cast<std::size_t>(index) * PackedMesh::kVertexFloats];
    return {v[0], v[1], v[2]};
}
// The normal follows the position, in floats 3 to 5.
Vector3 NormalAt(const PackedMesh& p, unsigned index) {
    const float* v = &p.vertices[static_cast<std::size_t>(index) * PackedMesh::kVertexFloats + 3];
    return {v[0], v[1], v[2]};
}

// The function adds one shape to an empty mesh.
struct ShapeCase {
    const char* name;
    std::function<void(Mesh&)> build;
};

class EveryShape : public ::testing::TestWithParam<ShapeCase> {};

// The cross product of two edges points to the side from which the corners run counter-clockwise.
// Its dot product with the normals must be positive, or culling would remove the visible side. The
// three corner normals are summed because they differ on round shapes, and only the sign counts,
// so nothing is normalised. A triangle without area gives 0 and fails too.
TEST_P(EveryShape, EveryTriangleTurnsItsFrontTheWayItsNormalPoints) {
    Mesh m;
    GetParam().build(m);
    PackedMesh p = Pack(m);
    // The unpacked mesh stores three vertices for each triangle. Packing may merge corners but
    // must keep one index for each of those vertices, so no triangle gets lost.
    ASSERT_EQ(p.indices.size(), m.vertices.size());
    for (std::size_t t = 0; t < p.indices.size(); t += 3) {
        Vector3 a = At(p, p.indices[t]), b = At(p, p.indices[t + 1]), c = At(p, p.indices[t + 2]);
        Vector3 n = NormalAt(p, p.indices[t]) + NormalAt(p, p.indices[t + 1]) + NormalAt(p, p.indices[t + 2]);
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), n), 0) << GetParam().name << " triangle " << t / 3;
    }
}

// In the order listed, the corners wind downwards: (4,0,0) cross (4,0,4) is (0,-16,0). The floor
// case uses the same corners with an upward normal, so it passes only if the winding is turned to
// follow the normal.
const Vector3 kCeiling[4] = {{0, 3, 0}, {4, 3, 0}, {4, 3, 4}, {0, 3, 4}};
const Vector3 kGrey[4] = {Vector3(0.5f), Vector3(0.5f), Vector3(0.5f), Vector3(0.5f)};

INSTANTIATE_TEST_SUITE_P(
    Shapes, EveryShape,
    ::testing::Values(ShapeCase{"box", [](Mesh& m) { m.AddBox(Vector3(0), {2, 1, 3}, Vector3(1)); }},
                      ShapeCase{"turned box", [](Mesh& m) {
                                    // Turned about a slanted axis, so that the normals match the
                                    // faces only if they are rotated along with the corners.
                                    m.AddBox(Vector3(0), Vector3(1), Vector3(1), Surface::Plain, {}, 0,
                                             glm::rotate(Engine::Matrix4(1.0f), 0.7f, glm::normalize(Vector3(1, 2, 0))));
                                }},
                      ShapeCase{"cylinder", [](Mesh& m) { m.AddCylinder(Vector3(0), 0.5f, 1, Vector3(1)); }},
                      ShapeCase{"sphere", [](Mesh& m) { m.AddSphere(Vector3(0), 0.5f, Vector3(1)); }},
                      ShapeCase{"ceiling quad facing down", [](Mesh& m) { m.AddQuad(kCeiling, {0, -1, 0}, kGrey, Surface::CeilingTiles); }},
                      ShapeCase{"floor quad facing up", [](Mesh& m) { m.AddQuad(kCeiling, {0, 1, 0}, kGrey, Surface::FloorTiles); }}),
    [](const auto& info) {
        // GoogleTest does not accept spaces in a test's name.
        std::string n = info.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

// Six faces with four corners each make 24 vertices. The box's 8 corners cannot be shared further,
// since each face needs its own normal there. Two triangles a face make 6 x 2 x 3 = 36 indices.
TEST(MeshPacking, ABoxKeepsEachFacesFourCornersOnce) {
    Mesh m;
    m.AddBox(Vector3(0), Vector3(1), Vector3(1));
    PackedMesh p = Pack(m);
    EXPECT_EQ(p.vertices.size() / PackedMesh::kVertexFloats, 24u);
    EXPECT_EQ(p.indices.size(), 36u);
}

// Wood is added first and last but comes out as one range after Metal, so the ranges follow the
// surface and not the order of adding. Metal's 36 indices put Wood's first at 36, and its two
// boxes make 72. Their centres at z 0 and 4 put the sphere's centre at 2, and its radius has to
// reach past both.
TEST(MeshPacking, TrianglesAreGroupedBySurfaceWithTheSphereAroundEach) {
    Mesh m;
    m.AddBox({0, 0, 0}, Vector3(1), Vector3(1), Surface::Wood);
    m.AddBox({10, 0, 0}, Vector3(1), Vector3(1), Surface::Metal);
    m.AddBox({0, 0, 4}, Vector3(1), Vector3(1), Surface::Wood);
    PackedMesh p = Pack(m);
    ASSERT_EQ(p.ranges.size(), 2u);
    EXPECT_EQ(p.ranges[0].surface, Surface::Metal);
    EXPECT_EQ(p.ranges[0].count, 36u);
    EXPECT_EQ(p.ranges[1].surface, Surface::Wood);
    EXPECT_EQ(p.ranges[1].first, 36u);
    EXPECT_EQ(p.ranges[1].count, 72u);
    EXPECT_NEAR(p.ranges[1].centre.z, 2.0f, 1e-5f);
    EXPECT_NEAR(p.ranges[0].centre.x, 10.0f, 1e-5f);
    EXPECT_GE(p.ranges[1].radius, 2.5f);
}

// Floats 6 to 8 are the colour. 0.5 to the power 2.2 is 0.2176, while converting twice would give
// about 0.035. The tolerance is tight enough to refuse the piecewise sRGB curve as well, which
// gives 0.214. 0 and 1 stay as they are.
TEST(MeshPacking, ColoursAreMadeLinearOnce) {
    Mesh m;
    m.AddBox(Vector3(0), Vector3(1), {0.5f, 1.0f, 0.0f});
    PackedMesh p = Pack(m);
    EXPECT_NEAR(p.vertices[6], 0.2176f, 1e-3f);
    EXPECT_NEAR(p.vertices[7], 1.0f, 1e-6f);
    EXPECT_NEAR(p.vertices[8], 0.0f, 1e-6f);
}

struct ProgramCase {
    Surface surface;
    std::set<std::string> defines;
};

// Checks each part both ways: a missing one changes the look, and a needless one costs time on
// every pixel drawn.
TEST(SurfacePrograms, EachSurfaceGetsOnlyThePartsOfThePatternItUses) {
    const ProgramCase cases[] = {
        {Surface::Plain, {"GRAIN", "SPECULAR"}},
        {Surface::FloorTiles, {"CELLS", "GROUT", "GRAIN", "SPECULAR"}},
        {Surface::WallPaint, {"GRAIN", "SKIRTING", "SPECULAR"}},
        // Grain and highlight too faint to see on the ceiling, a highlight on cloth.
        {Surface::CeilingTiles, {"CELLS", "GROUT"}},
        {Surface::Cloth, {"GRAIN", "UV"}},
        {Surface::Cardboard, {"GRAIN", "SPECULAR", "UV"}},
        {Surface::Glass, {"REFLECT", "SPECULAR"}},
        {Surface::Emissive, {"GLOW"}},
        {Surface::Label, {"CELLS", "SPECULAR", "UV"}},
        {Surface::Windows, {"GRAIN", "WINDOWS", "SPECULAR"}},
        {Surface::Skin, {"SPECULAR"}},
        {Surface::Blob, {"BLOB", "UV"}},
    };
    // A part that is not in this list is not checked for any surface, so a new one has to be added
    // here as well as to the rows.
    const char* all[] = {"CELLS", "GROUT", "GRAIN", "SKIRTING", "WINDOWS", "GLOW", "REFLECT", "BLOB", "SPECULAR", "UV"};
    for (const ProgramCase& c : cases) {
        std::string defines = SurfaceProgramDefines(SurfaceProgramKey(static_cast<int>(c.surface), 1));
        // The line break at the end makes the whole name match, so a longer name that begins the
        // same way does not count.
        for (const char* name : all)
            EXPECT_EQ(defines.find(std::string("#define ") + name + "\n") != std::string::npos, c.defines.count(name) == 1)
                << "surface " << static_cast<int>(c.surface) << " " << name;
    }
}

// The three lighting levels must give three different keys, or surfaces would be drawn with a
// program built for another level.
TEST(SurfacePrograms, LightingMakesItsOwnProgramAndSurfacesOfOneFamilyShareOne) {
    std::set<int> keys;
    for (int l = 0; l < 3; ++l) keys.insert(SurfaceProgramKey(static_cast<int>(Surface::Wood), l));
    EXPECT_EQ(keys.size(), 3u);
    EXPECT_NE(SurfaceProgramDefines(SurfaceProgramKey(0, 2)).find("#define LIGHTING 2\n"), std::string::npos);
    // Wood and Metal need the same parts, so an equal key saves building and switching to a second
    // program.
    EXPECT_EQ(SurfaceProgramKey(static_cast<int>(Surface::Wood), 1), SurfaceProgramKey(static_cast<int>(Surface::Metal), 1));
    // Out of range surfaces are drawn as the nearest known one, never an unbuilt program.
    EXPECT_EQ(SurfaceProgramKey(-3, 0), SurfaceProgramKey(0, 0));
}

}  // namespace
}  // namespace Tillwick::App
