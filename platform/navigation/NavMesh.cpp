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

constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxPathPolys = 2048;

// Frees whatever Recast handed out, however the build ends.
struct RecastBuffers {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* mesh = nullptr;
    ~RecastBuffers() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(contours);
        rcFreePolyMesh(mesh);
    }
};

bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

float Horizontal(const float* a, const float* b) {
    float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void NavMeshInput::AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
    int base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    // Recast counts a triangle as floor when its normal (v1 - v0) x (v2 - v0) points up.
    Vector3 n = glm::cross(b - a, c - a);
    if (n.y >= 0)
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

std::unique_ptr<NavMesh> NavMesh::Build(const NavMeshInput& input, const NavMeshSettings& s, std::string* error) {
    if (input.vertices.empty() || input.triangles.size() < 3) {
        Fail(error, "no walkable surface");
        return nullptr;
    }
    const int nverts = static_cast<int>(input.vertices.size());
    const int ntris = static_cast<int>(input.triangles.size() / 3);
    std::vector<float> verts(static_cast<std::size_t>(nverts) * 3);
    for (int i = 0; i < nverts; ++i) {
        verts[i * 3 + 0] = input.vertices[i].x;
        verts[i * 3 + 1] = input.vertices[i].y;
        verts[i * 3 + 2] = input.vertices[i].z;
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = 6;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    cfg.bmin[0] -= 1;
    cfg.bmin[2] -= 1;
    cfg.bmax[0] += 1;
    cfg.bmax[2] += 1;
    // Voxel tops sit one cell above the surface rasterised into them: start the grid just
    // below a whole number of cells, and lower the finished mesh by one cell, so floors at
    // whole multiples of the cell height come out at their own height.
    cfg.bmin[1] = std::floor((cfg.bmin[1] - 1) / cfg.ch) * cfg.ch - 1e-4f;
    cfg.bmax[1] += s.agentHeight + 1;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    RecastBuffers b;
    b.solid = rcAllocHeightfield();
    if (!b.solid || !rcCreateHeightfield(&ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        Fail(error, "could not make the heightfield");
        return nullptr;
    }
    std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, input.triangles.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, input.triangles.data(), areas.data(), ntris, *b.solid, cfg.walkableClimb)) {
        Fail(error, "could not rasterise the floor");
        return nullptr;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.solid);

    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf)) {
        Fail(error, "could not compact the heightfield");
        return nullptr;
    }
    // Obstacles cut the floor first, so the erosion below keeps agents clear of them too.
    std::vector<float> poly;
    for (const NavObstacleVolume& o : input.obstacles) {
        if (o.footprint.size() < 3) continue;
        poly.clear();
        for (const Vector2& p : o.footprint) poly.insert(poly.end(), {p.x, o.minY, p.y});
        // Anything between the floor and head height blocks the floor under it.
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(o.footprint.size()), o.minY - s.agentHeight, o.maxY,
                             RC_NULL_AREA, *b.chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf)) {
        Fail(error, "could not erode the walkable area");
        return nullptr;
    }
    if (!rcBuildRegionsMonotone(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        Fail(error, "could not build regions");
        return nullptr;
    }
    b.contours = rcAllocContourSet();
    if (!b.contours || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.contours)) {
        Fail(error, "could not trace contours");
        return nullptr;
    }
    b.mesh = rcAllocPolyMesh();
    if (!b.mesh || !rcBuildPolyMesh(&ctx, *b.contours, cfg.maxVertsPerPoly, *b.mesh)) {
        Fail(error, "could not build polygons");
        return nullptr;
    }
    if (b.mesh->npolys == 0) {
        Fail(error, "nothing walkable is left");
        return nullptr;
    }
    // Detour's default filter refuses polygons without flags.
    for (int i = 0; i < b.mesh->npolys; ++i)
        b.mesh->flags[i] = b.mesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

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
    rcVcopy(params.bmin, b.mesh->bmin);
    rcVcopy(params.bmax, b.mesh->bmax);
    params.bmin[1] -= cfg.ch;
    params.bmax[1] -= cfg.ch;
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        Fail(error, "could not pack the navigation data");
        return nullptr;
    }
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->_settings = s;
    nav->_bmin = Vector3(params.bmin[0], params.bmin[1], params.bmin[2]);
    nav->_bmax = Vector3(params.bmax[0], params.bmax[1], params.bmax[2]);
    nav->_mesh = dtAllocNavMesh();
    if (!nav->_mesh || dtStatusFailed(nav->_mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        Fail(error, "could not load the navigation data");
        return nullptr;
    }
    nav->_query = dtAllocNavMeshQuery();
    if (!nav->_query || dtStatusFailed(nav->_query->init(nav->_mesh, 8192))) {
        Fail(error, "could not set up path queries");
        return nullptr;
    }
    return nav;
}

NavPoint NavMesh::Nearest(const Vector3& position, float maxDistance) const {
    NavPoint result;
    dtQueryFilter filter;
    const float center[3] = {position.x, position.y, position.z};
    const float extents[3] = {maxDistance, std::max(maxDistance, _settings.agentHeight), maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(_query->findNearestPoly(center, extents, &filter, &ref, nearest)) || !ref) return result;
    float d = Horizontal(center, nearest);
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
    if (dtStatusFailed(_query->findNearestPoly(a, extents, &filter, &startRef, start)) || !startRef) return path;
    if (dtStatusFailed(_query->findNearestPoly(b, extents, &filter, &endRef, end)) || !endRef) return path;
    std::vector<dtPolyRef> polys(kMaxPathPolys);
    int npolys = 0;
    dtStatus status = _query->findPath(startRef, endRef, start, end, &filter, polys.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(status) || npolys == 0) return path;
    bool complete = polys[static_cast<std::size_t>(npolys) - 1] == endRef && !(status & DT_PARTIAL_RESULT);
    float target[3];
    dtVcopy(target, end);
    if (!complete) _query->closestPointOnPoly(polys[static_cast<std::size_t>(npolys) - 1], end, target, nullptr);
    std::vector<float> corners(static_cast<std::size_t>(kMaxPathPolys) * 3);
    int ncorners = 0;
    _query->findStraightPath(start, target, polys.data(), npolys, corners.data(), nullptr, nullptr, &ncorners, kMaxPathPolys);
    path.status = complete ? NavPath::Status::Complete : NavPath::Status::Partial;
    path.length = 0;
    for (int i = 0; i < ncorners; ++i) {
        Vector3 p(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        if (!path.points.empty()) path.length += glm::distance(path.points.back(), p);
        path.points.push_back(p);
    }
    return path;
}

int NavMesh::PolygonCount() const {
    const dtNavMesh* m = _mesh;
    const dtMeshTile* tile = m->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

int NavMesh::VertexCount() const {
    const dtNavMesh* m = _mesh;
    const dtMeshTile* tile = m->getTile(0);
    return tile && tile->header ? tile->header->vertCount : 0;
}

std::vector<std::vector<Vector3>> NavMesh::Polygons() const {
    std::vector<std::vector<Vector3>> out;
    const dtNavMesh* m = _mesh;
    const dtMeshTile* tile = m->getTile(0);
    if (!tile || !tile->header) return out;
    for (int i = 0; i < tile->header->polyCount; ++i) {
        const dtPoly& p = tile->polys[i];
        std::vector<Vector3> corners;
        for (int k = 0; k < p.vertCount; ++k) {
            const float* v = &tile->verts[p.verts[k] * 3];
            corners.emplace_back(v[0], v[1], v[2]);
        }
        out.push_back(std::move(corners));
    }
    return out;
}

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
