// A walkable navigation mesh baked from floor triangles minus obstacle volumes, with the
// path and nearest-point queries the game asks of it. The mesh is cut into square tiles
// so that a change of one obstacle rebuilds only the few tiles around it.
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Math.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace Tillwick::Engine {

struct NavMeshSettings {
    float cellSize = 0.15f;    // horizontal voxel size
    float cellHeight = 0.1f;
    float agentHeight = 1.8f;
    float agentRadius = 0.3f;  // walkable area keeps this far from obstacles and edges
    float agentMaxClimb = 0.3f;
    float agentMaxSlope = 45.0f;
    float regionMinSize = 4.0f;  // cells per side of the smallest island kept
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 1.3f;
    int tileSize = 24;  // cells per tile side: small enough that one rack change is cheap

    bool operator==(const NavMeshSettings&) const = default;
};

// A rectangle on the floor plan (x, z) whose tiles are to be built again.
struct NavArea {
    Vector2 min{0}, max{0};
};

// A solid volume standing on the floor: a convex footprint (x, z) between two heights.
struct NavObstacleVolume {
    std::vector<Vector2> footprint;
    float minY = 0;
    float maxY = 0;
    NavArea Area() const;

    bool operator==(const NavObstacleVolume&) const = default;
};

struct NavMeshInput {
    std::vector<Vector3> vertices;  // walkable surface triangles
    std::vector<int> triangles;     // three indices each
    std::vector<NavObstacleVolume> obstacles;

    void AddQuad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);

    bool operator==(const NavMeshInput&) const = default;
};

struct NavPoint {
    Vector3 position{0};
    bool walkable = false;  // a walkable polygon was found near the point
    float distance = std::numeric_limits<float>::infinity();
};

struct NavPath {
    enum class Status { None, Partial, Complete };
    Status status = Status::None;
    std::vector<Vector3> points;  // corners, from start to end
    float length = std::numeric_limits<float>::infinity();
    bool complete() const { return status == Status::Complete; }
};

// One tile's packed navigation data, built on any thread, placed on the main thread.
struct NavTileData {
    int tx = 0, tz = 0;
    unsigned char* data = nullptr;  // null: nothing walkable in the tile
    int size = 0;
    std::string error;
    NavTileData() = default;
    NavTileData(NavTileData&& o) noexcept { *this = std::move(o); }
    NavTileData& operator=(NavTileData&& o) noexcept;
    NavTileData(const NavTileData&) = delete;
    NavTileData& operator=(const NavTileData&) = delete;
    ~NavTileData();
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Null, with `error` set, when nothing walkable came out of the input.
    static std::unique_ptr<NavMesh> Build(const NavMeshInput& input, const NavMeshSettings& settings, std::string* error = nullptr);

    // Builds again every tile that overlaps an area (or its neighbour's erosion reaches
    // into) from `input`; their polygons get new references. The tiles rebuilt, as
    // (x, z) tile coordinates.
    std::vector<std::pair<int, int>> RebuildTiles(const NavMeshInput& input, const std::vector<NavArea>& areas,
                                                  std::string* error = nullptr);
    // The same in two halves: which tiles, and each tile's data (reads only the input and
    // this mesh's fixed grid, so it may run on a worker while the mesh is in use), then
    // the data swapped in on the main thread.
    std::vector<std::pair<int, int>> TilesFor(const std::vector<NavArea>& areas) const;
    NavTileData BuildTileData(const NavMeshInput& input, int tx, int tz) const;
    bool PlaceTile(NavTileData& tile, std::string* error = nullptr);
    int TileCount() const;

    // The nearest walkable point within `maxDistance` horizontally.
    NavPoint Nearest(const Vector3& position, float maxDistance = 2.0f) const;
    // The shortest walk between the nearest walkable points to both ends. Partial when the
    // end cannot be reached: the path then stops where it gets closest.
    NavPath FindPath(const Vector3& from, const Vector3& to, float searchDistance = 2.0f) const;

    int PolygonCount() const;
    int VertexCount() const;
    float WalkableArea() const;
    Vector3 boundsMin() const { return _bmin; }
    Vector3 boundsMax() const { return _bmax; }
    // Each polygon's corners, for drawing and the simulator's report.
    std::vector<std::vector<Vector3>> Polygons() const;

    dtNavMesh* detour() const { return _mesh; }
    dtNavMeshQuery* query() const { return _query; }
    const NavMeshSettings& settings() const { return _settings; }

private:
    NavMesh() = default;
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    NavMeshSettings _settings;
    Vector3 _bmin{0}, _bmax{0};
    Vector3 _gridMin{0}, _gridMax{0};  // the tile grid: x, z origin and the heights voxelised
    float _tileWorld = 0;
    int _tilesX = 0, _tilesZ = 0;
};

}  // namespace Tillwick::Engine
