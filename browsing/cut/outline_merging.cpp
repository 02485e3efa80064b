#include "browsing/cut/outline_merging.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "browsing/cut/cut_param.h"
#include "browsing/cut/cut_triangulation.h"
#include "browsing/scene.h"

namespace {

// Relative to a surface's diagonal, chosen by measurement on single spheres
// (bench/cut_face_points_bench.cpp). At 1e-4 every near-row slab there, up to
// 1e-4 off its row, reaches 32 degrees with 0.7 to 2 points per outline
// point, and the face's border stays within 1e-4 of the clipped surfaces'
// (under a pixel at a tenfold zoom of an 800-pixel view). 1e-6 leaves the
// cuts 1e-4 off a row below the last angle; 1e-3 gains 32 degrees on some
// generic cuts for a border shift of a pixel.
constexpr double MergeTolerance = 1e-4;
// Cells beyond this many tolerances from the first point are not hashed (a
// point that far off merges with nothing).
constexpr double CellLimit = 1e15;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A cell of one surface's grid (its cell size is its tolerance).
struct Cell {
    int surface = -1;
    std::int64_t x = 0, y = 0;
    bool operator==(const Cell&) const = default;
};

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        const auto h = static_cast<std::uint64_t>(c.x) * 0x9E3779B97F4A7C15ull ^
                       static_cast<std::uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full ^
                       static_cast<std::uint64_t>(c.surface) * 0x165667B19E3779F9ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// The surface each cut point came from (-1 for none).
std::vector<int> owners(const Scene& scene, int count) {
    std::vector<int> owner(at(count), -1);
    for (std::size_t s = 0; s < scene.surfaces.size(); ++s) {
        const Mesh0& mesh = scene.surfaces[s].mesh;
        for (const auto e : mesh.edges()) {
            const int v = mesh.data(e).cutVertex;
            if (v >= 0 && v < count)
                owner[at(v)] = static_cast<int>(s);
        }
    }
    return owner;
}

Tamb::Vec2d point_at(const std::vector<double>& xy, int i) { return {xy[2 * at(i)], xy[2 * at(i) + 1]}; }

double tolerance_of(const std::vector<double>& tolerances, int surface) {
    if (surface < 0 || static_cast<std::size_t>(surface) >= tolerances.size())
        return 0.0;
    const double t = tolerances[at(surface)];
    return t > 0.0 && std::isfinite(t) ? t : 0.0;
}

// Per point, the point it is merged into (itself when kept).
std::vector<int> nearest_kept(const CutTriangulation& tri, const std::vector<int>& owner, int count,
                              const std::vector<double>& tolerances) {
    std::vector<int> kept(at(count));
    std::unordered_map<Cell, std::vector<int>, CellHash> grid;
    const Tamb::Vec2d origin = point_at(tri.inPoints, 0);
    for (int i = 0; i < count; ++i) {
        kept[at(i)] = i;
        const int surface = owner[at(i)];
        const double tolerance = tolerance_of(tolerances, surface);
        if (!(tolerance > 0.0))
            continue;
        const Tamb::Vec2d p = point_at(tri.inPoints, i);
        const double cx = std::floor((p[0] - origin[0]) / tolerance);
        const double cy = std::floor((p[1] - origin[1]) / tolerance);
        if (!(std::abs(cx) < CellLimit && std::abs(cy) < CellLimit))
            continue;
        const Cell cell{surface, static_cast<std::int64_t>(cx), static_cast<std::int64_t>(cy)};
        double best = tolerance;
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = grid.find({surface, cell.x + dx, cell.y + dy});
                if (found == grid.end())
                    continue;
                for (const int j : found->second) {
                    const double d = Tamb::length(p - point_at(tri.inPoints, j));
                    if (d <= best) {
                        best = d;
                        kept[at(i)] = j;
                    }
                }
            }
        if (kept[at(i)] == i)
            grid[cell].push_back(i);
    }
    return kept;
}

double diagonal_of(const BoundingBox& box) {
    const Tamb::Vec3d extent = box.max - box.min;
    if (!(extent[0] >= 0.0 && extent[1] >= 0.0 && extent[2] >= 0.0))
        return 0.0;
    const double diagonal = Tamb::length(extent);
    return std::isfinite(diagonal) ? diagonal : 0.0;
}

} // namespace

std::vector<double> outline_merge_tolerances(const CutTriangulation& tri, const Scene& scene,
                                             const CutParam& param) {
    const std::size_t surfaces = scene.surfaces.size();
    std::vector<BoundingBox> boxes(surfaces);
    if (param.mode == 0) {
        // Freeform coordinates are no lengths: the outline's own extent in them.
        const int count = std::min(tri.cutVertexCount, static_cast<int>(tri.inPoints.size() / 2));
        const std::vector<int> owner = owners(scene, std::max(count, 0));
        for (int i = 0; i < count; ++i)
            if (owner[at(i)] >= 0)
                boxes[at(owner[at(i)])].grow(
                    Tamb::Vec3d(tri.inPoints[2 * at(i)], tri.inPoints[2 * at(i) + 1], 0.0));
    } else {
        for (std::size_t s = 0; s < surfaces; ++s)
            boxes[s] = scene.surfaces[s].mesh.bbox;
    }
    std::vector<double> tolerances(surfaces);
    for (std::size_t s = 0; s < surfaces; ++s)
        tolerances[s] = MergeTolerance * diagonal_of(boxes[s]);
    return tolerances;
}

int merge_close_outline_points(CutTriangulation& tri, const Scene& scene,
                               const std::vector<double>& tolerances) {
    const int count = tri.cutVertexCount;
    if (count <= 0 || static_cast<int>(scene.cutMesh.n_vertices()) < count ||
        tri.inPoints.size() < 2 * at(count))
        return 0;
    const std::vector<int> kept = nearest_kept(tri, owners(scene, count), count, tolerances);

    int merged = 0;
    for (int i = 0; i < count; ++i) {
        const int k = kept[at(i)];
        if (k == i)
            continue;
        ++merged;
        tri.inPoints[2 * at(i)] = tri.inPoints[2 * at(k)];
        tri.inPoints[2 * at(i) + 1] = tri.inPoints[2 * at(k) + 1];
    }
    if (merged == 0)
        return 0;

    // The renamed segments, and per pair of ends how often it occurs: pairs
    // cancel (a collapsed loop gives the same two points twice; so do two
    // pieces of outline closer than the tolerance, which are then joined),
    // an odd rest keeps its first segment.
    const std::size_t segments = tri.inSegments.size() / 2;
    const auto rename = [&](int v) { return v >= 0 && v < count ? kept[at(v)] : v; };
    const auto pair_of = [&](std::size_t s) {
        const int a = rename(tri.inSegments[2 * s]);
        const int b = rename(tri.inSegments[2 * s + 1]);
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    std::map<std::pair<int, int>, int> occurrences;
    for (std::size_t s = 0; s < segments; ++s)
        ++occurrences[pair_of(s)];
    std::vector<int> inSegments;
    std::vector<SegmentSource> sources;
    inSegments.reserve(tri.inSegments.size());
    sources.reserve(segments);
    for (std::size_t s = 0; s < segments; ++s) {
        const auto ends = pair_of(s);
        int& left = occurrences[ends];
        if (ends.first == ends.second || left % 2 == 0) {
            left = 0;
            continue;
        }
        left = 0;
        inSegments.push_back(rename(tri.inSegments[2 * s]));
        inSegments.push_back(rename(tri.inSegments[2 * s + 1]));
        if (s < tri.segmentSources.size())
            sources.push_back(tri.segmentSources[s]);
    }
    tri.inSegments = std::move(inSegments);
    tri.segmentSources = std::move(sources);
    tri.segmentCount = static_cast<int>(tri.inSegments.size() / 2);
    tri.inSegmentMarkers.resize(at(tri.segmentCount));
    for (int k = 0; k < tri.segmentCount; ++k)
        tri.inSegmentMarkers[at(k)] = k + 1;
    return merged;
}
