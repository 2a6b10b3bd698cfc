// Baking with Recast, queries with Detour.
#include "platform/navigation/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

namespace Tillwick::Engine {

namespace {

// The bit BuildTileData puts on walkable polygons; a default dtQueryFilter accepts a polygon with
// at least one flag bit set.
constexpr unsigned short kWalkableFlag = 1;
// Caps both the polygon chain and the corner list in FindPath. A chain cut off here ends on a
// polygon other than the goal's, so the path is reported as Partial.
constexpr int kMaxPathPolys = 2048;

// Frees whatever Recast handed out, however the build ends.
struct RecastBuffers {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* mesh = nullptr;
    // The Recast free functions accept null, so an early return from BuildTileData may leave the
    // later buffers unmade.
    ~RecastBuffers() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(contours);
        rcFreePolyMesh(mesh);
    }
};

// Returns false so that a bool function can fail in one statement. Callers may pass a null `error`
// when they don't want the text.
bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Distance on the floor plan: height is left out, so a point above the floor is not counted as far
// from it.
float Horizontal(const float* a, const float* b) {
    float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// The corners must run around the quad in either direction, since it is split along the a-c
// diagonal. Vertices are not shared between quads, so indices count from the size before the
// insert.
void NavMeshInput::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // Recast counts a triangle as floor when its normal (v1 - v0) x (v2 - v0) points up.
    Vector3 n = glm::cross(b - a, c - a);
    // With a (0,0,0), b (1,0,0), c (1,0,1) the normal is (0,-1,0), so the second order is used and
    // both triangles face up. One test serves both halves, which assumes a roughly flat quad.
    if (n.y >= 0)
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// The query holds a pointer to the mesh, so it goes first. Either may still be null when Build
// gave up early, and Detour accepts that. The mesh frees the tile data it took over in PlaceTile.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

// The rectangle's y is the world's z. An empty footprint leaves min above max, which Overlaps
// answers with false.
NavArea NavObstacleVolume::Area() const {
    NavArea a{Vector2(std::numeric_limits<float>::max()), Vector2(std::numeric_limits<float>::lowest())};
    for (const Vector2& p : footprint) {
        a.min = glm::min(a.min, p);
        a.max = glm::max(a.max, p);
    }
    return a;
}

namespace {

// Compares a plan rectangle with a 3D box, so its y goes against index 2. Touching edges count as
// overlap.
bool Overlaps(const NavArea& a, const float* bmin, const float* bmax) {
    return a.min.x <= bmax[0] && a.max.x >= bmin[0] && a.min.y <= bmax[2] && a.max.y >= bmin[2];
}

// Smallest power of two not below v: 5 gives 8, while 0 and 1 give 1.
unsigned NextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Rounds down, so it is exact only for powers of two: 16 gives 4, and both 0 and 1 give 0.
unsigned Log2(unsigned v) {
    unsigned r = 0;
    while (v >>= 1) ++r;
    return r;
}

}  // namespace

// Lays a fixed grid over the floor, sets up the Detour mesh and query, then builds and places each
// tile. A failure returns null, and the unique_ptr releases whatever was made by then. Later
// rebuilds reuse this grid and these settings.
std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshInput& input, const NavMeshSettings& s, std::string* error) {
    if (input.vertices.empty() || input.triangles.size() < 3) {
        Fail(error, "no walkable surface");
        return nullptr;
    }
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->_settings = s;
    Vector3 lo = input.vertices.front(), hi = lo;
    for (const Vector3& v : input.vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    // Voxel tops sit one cell above the surface rasterised into them: start the grid just
    // below a whole number of cells, and lower the finished tiles by one cell, so floors at
    // whole multiples of the cell height come out at their own height.
    nav->_gridMin = Vector3(lo.x - 1, std::floor((lo.y - 1) / s.cellHeight) * s.cellHeight - 1e-4f, lo.z - 1);
    nav->_gridMax = Vector3(hi.x + 1, hi.y + s.agentHeight + 1, hi.z + 1);
    // The minimum of 8 cells must match cfg.tileSize in BuildTileData, or tiles would not cover
    // their grid squares. The defaults give 24 * 0.15 = 3.6 units a side.
    nav->_tileWorld = static_cast<float>(std::max(8, s.tileSize)) * s.cellSize;
    // Rounded up so the last column covers the far edge: a floor 10 wide makes a grid 12 wide, and
    // 12 / 3.6 = 3.33 gives 4 columns.
    nav->_tilesX = std::max(1, static_cast<int>(std::ceil((nav->_gridMax.x - nav->_gridMin.x) / nav->_tileWorld)));
    nav->_tilesZ = std::max(1, static_cast<int>(std::ceil((nav->_gridMax.z - nav->_gridMin.z) / nav->_tileWorld)));

    // 32-bit references: tile and polygon bits share 22 bits (the rest is the salt).
    unsigned tileBits = Log2(NextPow2(static_cast<unsigned>(nav->_tilesX * nav->_tilesZ)));
    // At 14 tile bits (16384 tiles) 8 bits remain, or 256 polygons a tile; more tiles would leave
    // too few.
    if (tileBits > 14) {
        Fail(error, "the floor is too large for the tile grid");
        return nullptr;
    }
    dtNavMeshParams params{};
    params.orig[0] = nav->_gridMin.x;
    params.orig[1] = nav->_gridMin.y;
    params.orig[2] = nav->_gridMin.z;
    params.tileWidth = params.tileHeight = nav->_tileWorld;
    params.maxTiles = 1 << tileBits;
    // For 12 tiles, rounded up to 16, tileBits is 4 and the polygon share is capped at 14 bits.
    // Detour refuses to start with fewer than 10 salt bits, which is why the two may not exceed 22
    // together.
    params.maxPolys = 1 << std::min(14u, 22u - tileBits);
    nav->_mesh = dtAllocNavMesh();
    if (!nav->_mesh || dtStatusFailed(nav->_mesh->init(&params))) {
        Fail(error, "could not set up the navigation mesh");
        return nullptr;
    }
    nav->_query = dtAllocNavMeshQuery();
    // The 8192 is the number of search nodes. A search that runs out of them ends at the closest
    // polygon it found, which FindPath reports as Partial.
    if (!nav->_query || dtStatusFailed(nav->_query->init(nav->_mesh, 8192))) {
        Fail(error, "could not set up path queries");
        return nullptr;
    }
    for (int tz = 0; tz < nav->_tilesZ; ++tz)
        for (int tx = 0; tx < nav->_tilesX; ++tx) {
            NavTileData t = nav->BuildTileData(input, tx, tz);
            // An empty tile counts as placed; only a real build or load error ends the bake.
            if (!nav->PlaceTile(t, error)) return nullptr;
        }
    if (nav->PolygonCount() == 0) {
        Fail(error, "nothing walkable is left");
        return nullptr;
    }
    // The bounds are joined from the tile headers, so they cover whole tile squares and can be
    // wider than the walkable floor. They are worked out only here, not when tiles are replaced
    // later.
    nav->_bmin = Vector3(std::numeric_limits<float>::max());
    nav->_bmax = Vector3(std::numeric_limits<float>::lowest());
    // The const pointer is needed: Detour's public getTile is the const overload, and the
    // non-const one is private.
    const dtNavMesh* m = nav->_mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        // getMaxTiles counts slots, not loaded tiles; an unused slot has no header.
        if (!t || !t->header) continue;
        nav->_bmin = glm::min(nav->_bmin, Vector3(t->header->bmin[0], t->header->bmin[1], t->header->bmin[2]));
        nav->_bmax = glm::max(nav->_bmax, Vector3(t->header->bmax[0], t->header->bmax[1], t->header->bmax[2]));
    }
    return nav;
}

int NavMesh::TileCount() const {
    int n = 0;
    const dtNavMesh* m = _mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) ++n;
    return n;
}

// Frees the data held so far, then takes the other's and nulls it there, so that one buffer is
// never freed twice. The move constructor goes through here too, starting from null data.
NavTileData& NavTileData::operator=(NavTileData&& o) noexcept {
    if (this != &o) {
        if (data) dtFree(data);
        tx = o.tx;
        tz = o.tz;
        data = o.data;
        size = o.size;
        error = std::move(o.error);
        o.data = nullptr;
        o.size = 0;
    }
    return *this;
}

// Data is still here only if it was never placed or addTile refused it. It came from Detour's
// allocator, so dtFree must release it.
NavTileData::~NavTileData() {
    if (data) dtFree(data);
}

std::vector<std::pair<int, int>> NavMesh::TilesFor(const std::vector<NavArea>& areas) const {
    // A change erodes the walkable area a radius beyond itself, and a tile sees its
    // neighbours' cells up to its border.
    const float reach = (std::ceil(_settings.agentRadius / _settings.cellSize) + 1) * _settings.cellSize;
    std::vector<std::pair<int, int>> tiles;
    for (const NavArea& a : areas) {
        // With the defaults reach is (2 + 1) * 0.15 = 0.45. For an area from x 6 to 7 and a grid
        // starting at -1, (6 - 0.45 + 1) / 3.6 = 1.82 and (7 + 0.45 + 1) / 3.6 = 2.35, so columns
        // 1 and 2 are rebuilt.
        int x0 = static_cast<int>(std::floor((a.min.x - reach - _gridMin.x) / _tileWorld));
        int x1 = static_cast<int>(std::floor((a.max.x + reach - _gridMin.x) / _tileWorld));
        int z0 = static_cast<int>(std::floor((a.min.y - reach - _gridMin.z) / _tileWorld));
        int z1 = static_cast<int>(std::floor((a.max.y + reach - _gridMin.z) / _tileWorld));
        // Clamping to the grid leaves an empty range for an area wholly outside it. A tile under
        // several areas is listed once.
        for (int tz = std::max(0, z0); tz <= std::min(_tilesZ - 1, z1); ++tz)
            for (int tx = std::max(0, x0); tx <= std::min(_tilesX - 1, x1); ++tx)
                if (std::find(tiles.begin(), tiles.end(), std::make_pair(tx, tz)) == tiles.end()) tiles.emplace_back(tx, tz);
    }
    // Row by row, then by column, so the result does not depend on the order of the areas.
    std::sort(tiles.begin(), tiles.end(), [](auto& a, auto& b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return tiles;
}

std::vector<std::pair<int, int>> NavMesh::RebuildTiles(const NavMeshInput& input, const std::vector<NavArea>& areas, std::string* error) {
    std::vector<std::pair<int, int>> tiles = TilesFor(areas);
    // A failed tile does not stop the others. `error` keeps the last failure, and the returned
    // list names every tile tried.
    for (auto [tx, tz] : tiles) {
        NavTileData t = BuildTileData(input, tx, tz);
        PlaceTile(t, error);
    }
    return tiles;
}

bool NavMesh::PlaceTile(NavTileData& t, std::string* error) {
    // The old tile must go first, because Detour refuses to add to an occupied place. It goes even
    // when the new one is empty or failed, leaving a gap there. Removal changes the tile's salt,
    // so old polygon references stop being valid, which RerouteAfterTiles checks for.
    if (dtTileRef old = _mesh->getTileRefAt(t.tx, t.tz, 0)) _mesh->removeTile(old, nullptr, nullptr);
    if (!t.error.empty()) return Fail(error, t.error.c_str());
    if (!t.data) return true;
    // When addTile fails, ownership stays with `t`, whose destructor frees the data.
    if (dtStatusFailed(_mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) return Fail(error, "could not load the navigation data");
    t.data = nullptr;  // the mesh owns it now
    t.size = 0;
    return true;
}

// One tile with a border of cells around it, so that its edges match its neighbours'.
NavTileData NavMesh::BuildTileData(const NavMeshInput& input, int tx, int tz) const {
    const NavMeshSettings& s = _settings;
    NavTileData out;
    out.tx = tx;
    out.tz = tz;
    // Errors travel inside the tile, since this may run on a worker; PlaceTile hands them on.
    std::string* error = &out.error;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so voxel rounding never lets an agent
    // through where it would not fit. The defaults give 18, 2 and 3 cells.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings are side lengths in cells while Recast wants areas: 4 becomes 16 cells and 20
    // becomes 400.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    // Detour's own limit per polygon; dtCreateNavMeshData refuses a larger value.
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = std::max(8, s.tileSize);
    // The border must be wider than the erosion, so that what happens at the outer edge of the
    // voxels stays out of the tile. By default it is 2 + 3 = 5 cells, making the field 24 + 10 =
    // 34 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
    const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = _gridMin.x + static_cast<float>(tx) * _tileWorld - pad;
    // All tiles share the same bottom, so their height steps line up across tile edges.
    cfg.bmin[1] = _gridMin.y;
    cfg.bmin[2] = _gridMin.z + static_cast<float>(tz) * _tileWorld - pad;
    cfg.bmax[0] = _gridMin.x + static_cast<float>(tx + 1) * _tileWorld + pad;
    cfg.bmax[1] = _gridMax.y;
    cfg.bmax[2] = _gridMin.z + static_cast<float>(tz + 1) * _tileWorld + pad;

    // Only the floor triangles and obstacles that reach into the tile.
    std::vector<float> verts;
    std::vector<int> tris;
    verts.reserve(input.vertices.size() * 3);
    // Every vertex is copied, not just those in reach, so the triangle indices can be used
    // unchanged.
    for (const Vector3& v : input.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
    for (std::size_t i = 0; i + 2 < input.triangles.size(); i += 3) {
        NavArea box{Vector2(std::numeric_limits<float>::max()), Vector2(std::numeric_limits<float>::lowest())};
        for (int k = 0; k < 3; ++k) {
            const Vector3& v = input.vertices[static_cast<std::size_t>(input.triangles[i + k])];
            box.min = glm::min(box.min, Vector2(v.x, v.z));
            box.max = glm::max(box.max, Vector2(v.x, v.z));
        }
        if (Overlaps(box, cfg.bmin, cfg.bmax)) tris.insert(tris.end(), {input.triangles[i], input.triangles[i + 1], input.triangles[i + 2]});
    }
    // No floor here is a normal outcome: null data with no error, which PlaceTile takes as an
    // empty tile.
    if (tris.empty()) return out;
    const int nverts = static_cast<int>(input.vertices.size());
    const int ntris = static_cast<int>(tris.size() / 3);

    rcContext ctx(false);
    RecastBuffers b;
    b.solid = rcAllocHeightfield();
    if (!b.solid || !rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        {
        Fail(error, "could not make the heightfield");
        return out;
    }
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    // Triangles steeper than the slope limit, or facing down, keep area 0 and become solid but not
    // walkable.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *b.solid, cfg.walkableClimb))
        {
        Fail(error, "could not rasterise the floor");
        return out;
    }
    // This filter makes low steps walkable again, so the ledge filter has to come after it, or its
    // result would be partly undone.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);

    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf))
        {
        Fail(error, "could not compact the heightfield");
        return out;
    }
    // Obstacles cut the floor first, so the erosion below keeps agents clear of them too.
    std::vector<float> poly;
    for (const NavObstacleVolume& o : input.obstacles) {
        // The box includes the border, so an obstacle just outside the tile still pushes the floor
        // inside it back.
        if (o.footprint.size() < 3 || !Overlaps(o.Area(), cfg.bmin, cfg.bmax)) continue;
        poly.clear();
        // The band marked starts one agent height below the obstacle. With height 1.8, a shelf at
        // 1.0 blocks from -0.8 up, including a floor at 0, while one at 2.5 starts at 0.7 and
        // leaves that floor open.
        for (const Vector2& p : o.footprint) poly.insert(poly.end(), {p.x, o.minY, p.y});
        // Anything between the floor and head height blocks the floor under it.
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(o.footprint.size()), o.minY - s.agentHeight, o.maxY,
                             RC_NULL_AREA, *b.chf);
    }
    // By default two cells go from each side, so a straight gap of four cells closes altogether.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf)) {
        Fail(error, "could not erode the walkable area");
        return out;
    }
    // Monotone partitioning needs no distance field, so none is built beforehand. Cells in the
    // border get a border region and yield no polygons.
    if (!rcBuildRegionsMonotone(&ctx, *b.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        {
        Fail(error, "could not build regions");
        return out;
    }
    b.contours = rcAllocContourSet();
    if (!b.contours || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.contours))
        {
        Fail(error, "could not trace contours");
        return out;
    }
    b.mesh = rcAllocPolyMesh();
    if (!b.mesh || !rcBuildPolyMesh(&ctx, *b.contours, cfg.maxVertsPerPoly, *b.mesh)) {
        Fail(error, "could not build polygons");
        return out;
    }
    // Checked before packing, because dtCreateNavMeshData fails without vertices and a fully
    // blocked tile is no error.
    if (b.mesh->npolys == 0) return out;
    // Detour's default filter refuses polygons without flags.
    for (int i = 0; i < b.mesh->npolys; ++i) b.mesh->flags[i] = b.mesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = b.mesh->verts;
    params.vertCount = b.mesh->nverts;
    params.polys = b.mesh->polys;
    params.polyAreas = b.mesh->areas;
    params.polyFlags = b.mesh->flags;
    params.polyCount = b.mesh->npolys;
    params.nvp = b.mesh->nvp;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    params.tileX = tx;
    // Detour's second tile axis is the world's z.
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, b.mesh->bmin);
    rcVcopy(params.bmax, b.mesh->bmax);
    // Vertices are stored in cells relative to bmin, so lowering it moves the whole tile down by
    // the one cell that Build's grid origin allows for.
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The tree lets nearest-polygon lookups skip most of a tile's polygons.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Fail(error, "could not pack the navigation data");
        return out;
    }
    out.data = data;
    out.size = dataSize;
    return out;
}

NavPoint NavMesh::Nearest(const Vector3& position, float maxDistance) const {
    NavPoint result;
    dtQueryFilter filter;
    const float center[3] = {position.x, position.y, position.z};
    // The vertical reach is at least an agent's height, so a point at head level still finds the
    // floor below even with a small maxDistance.
    const float extents[3] = {maxDistance, std::max(maxDistance, _settings.agentHeight), maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    // Finding nothing is a success with a zero reference in Detour, so both are tested. The result
    // then stays not walkable, at infinite distance.
    if (dtStatusFailed(_query->findNearestPoly(center, extents, &filter, &ref, nearest)) || !ref) return result;
    float d = Horizontal(center, nearest);
    // The search covers a box, whose corners lie farther out than maxDistance: with 2, a point 2
    // away on both axes is 2.83 off and is refused.
    if (d > maxDistance) return result;
    result.position = Vector3(nearest[0], nearest[1], nearest[2]);
    result.walkable = true;
    result.distance = d;
    return result;
}

NavPath NavMesh::FindPath(const Vector3& from, const Vector3& to, float searchDistance) const {
    NavPath path;
    dtQueryFilter filter;
    const float extents[3] = {searchDistance, std::max(searchDistance, _settings.agentHeight), searchDistance};
    const float a[3] = {from.x, from.y, from.z};
    const float b[3] = {to.x, to.y, to.z};
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    // Both ends are moved onto the mesh first. If either finds no polygon, the path stays None
    // with infinite length.
    if (dtStatusFailed(_query->findNearestPoly(a, extents, &filter, &startRef, start)) || !startRef) return path;
    if (dtStatusFailed(_query->findNearestPoly(b, extents, &filter, &endRef, end)) || !endRef) return path;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int npolys = 0;
    dtStatus status = _query->findPath(startRef, endRef, start, end, &filter, polys.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(status) || npolys == 0) return path;
    // A search that cannot reach the goal still succeeds, with the chain to the closest polygon,
    // so the last polygon and the partial bit decide.
    bool complete = polys[static_cast<std::size_t>(npolys) - 1] == endRef && !(status & DT_PARTIAL_RESULT);
    float target[3];
    dtVcopy(target, end);
    // For a partial path, the goal is pulled to the nearest point of the last polygon reached, so
    // the corners end on walkable floor.
    if (!complete) _query->closestPointOnPoly(polys[static_cast<std::size_t>(npolys) - 1], end, target, nullptr);
    std::vector<float> corners(static_cast<std::size_t>(kMaxPathPolys) * 3);
    int ncorners = 0;
    // Pulls the polygon chain tight into the corners where the walk turns, with both ends
    // included.
    _query->findStraightPath(start, target, polys.data(), npolys, corners.data(), nullptr, nullptr, &ncorners, kMaxPathPolys);
    path.status = complete ? NavPath::Status::Complete : NavPath::Status::Partial;
    // Cleared from its infinite default before adding up. The sum is in 3D, so slopes count, and a
    // single corner leaves it at 0.
    path.length = 0;
    for (int i = 0; i < ncorners; ++i) {
        Vector3 p(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        if (!path.points.empty()) path.length += glm::distance(path.points.back(), p);
        path.points.push_back(p);
    }
    return path;
}

int NavMesh::PolygonCount() const {
    int n = 0;
    const dtNavMesh* m = _mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

// Vertices are shared only within a tile, so a point on a tile edge counts once for each tile that
// has it.
int NavMesh::VertexCount() const {
    int n = 0;
    const dtNavMesh* m = _mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->vertCount;
    return n;
}

std::vector<std::vector<Vector3>> NavMesh::Polygons() const {
    std::vector<std::vector<Vector3>> out;
    const dtNavMesh* m = _mesh;
    for (int ti = 0; ti < m->getMaxTiles(); ++ti) {
        const dtMeshTile* tile = m->getTile(ti);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            std::vector<Vector3> corners;
            for (int k = 0; k < p.vertCount; ++k) {
                // Polygon corners are indices into the tile's own vertex array, three floats each,
                // already in world space.
                const float* v = &tile->verts[p.verts[k] * 3];
                corners.emplace_back(v[0], v[1], v[2]);
            }
            out.push_back(std::move(corners));
        }
    }
    return out;
}

// Each convex polygon is split into a fan from its first corner and measured on the plan, so
// slopes count by their footprint. A 2 by 3 rectangle gives two triangles of 3, or 6.
float NavMesh::WalkableArea() const {
    float area = 0;
    for (const auto& poly : Polygons())
        for (std::size_t k = 2; k < poly.size(); ++k) {
            Vector3 e1 = poly[k - 1] - poly[0], e2 = poly[k] - poly[0];
            area += 0.5f * std::fabs(e1.x * e2.z - e1.z * e2.x);
        }
    return area;
}

}  // namespace Tillwick::Engine
