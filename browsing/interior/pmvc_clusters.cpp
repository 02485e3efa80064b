#include "browsing/interior/pmvc_clusters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "modeling/bounding_box.h"

namespace {

using Tamb::Vec3d;

// Relative margin of every skip decision: the card transforms in single
// precision, so a triangle whose plane passes within this fraction of the
// distances involved may still come out facing the eye, and a sphere that
// touches a view's border may still cover a pixel.
constexpr double Margin = 1e-5;

// Axis and sign of each cube view, in the order of the six view directions.
constexpr int ViewAxis[6] = {0, 1, 0, 1, 2, 2};
constexpr double ViewSign[6] = {1.0, -1.0, -1.0, 1.0, 1.0, -1.0};

Vec3d toDouble(const Tamb::Vec3f& p) {
    return Vec3d(p);
}

// Bits of the cell's three grid coordinates interleaved.
unsigned long morton(int cell, int g) {
    const int coordinate[3] = {cell / (g * g), (cell / g) % g, cell % g};
    unsigned long code = 0;
    for (int bit = 0; bit < 16; ++bit)
        for (int i = 0; i < 3; ++i)
            code |= static_cast<unsigned long>((coordinate[i] >> bit) & 1) << (3 * bit + i);
    return code;
}

} // namespace

PmvcClusterSet group_pmvc_clusters(const PmvcClusterInput& input, int gridSide) {
    PmvcClusterSet set;
    const int g = std::max(1, gridSide);
    const std::size_t nTriangles = input.triangles.size();

    BoundingBox box;
    for (const Tamb::Vec3f& point : input.points) {
        const Vec3d p = toDouble(point);
        if (Tamb::is_finite(p))
            box.grow(p);
    }

    // Grid cell of each triangle, by its centroid; a non-finite one goes to
    // cell 0, whose sphere then becomes infinite (always drawn).
    auto cellOf = [&](const std::array<unsigned, 3>& t) {
        const Vec3d centroid = (toDouble(input.points[t[0]]) + toDouble(input.points[t[1]]) +
                                toDouble(input.points[t[2]])) /
                               3.0;
        if (!Tamb::is_finite(centroid))
            return 0;
        int cell = 0;
        for (int i = 0; i < 3; ++i) {
            const double extent = box.max[i] - box.min[i];
            int c = extent > 0.0 ? static_cast<int>((centroid[i] - box.min[i]) / extent * g) : 0;
            c = std::clamp(c, 0, g - 1);
            cell = cell * g + c;
        }
        return cell;
    };
    const int nCells = g * g * g;
    std::vector<int> cells(nTriangles);
    std::vector<unsigned> start(static_cast<std::size_t>(nCells) + 1, 0);
    for (std::size_t t = 0; t < nTriangles; ++t) {
        cells[t] = cellOf(input.triangles[t]);
        ++start[static_cast<std::size_t>(cells[t]) + 1];
    }
    for (int c = 0; c < nCells; ++c)
        start[c + 1] += start[c];
    std::vector<unsigned> order(nTriangles);
    {
        std::vector<unsigned> next(start.begin(), start.end() - 1);
        for (std::size_t t = 0; t < nTriangles; ++t)
            order[next[cells[t]]++] = static_cast<unsigned>(t);
    }

    // Per cell: sphere and the front copy's cone (the back copy's cone is its
    // opposite).
    struct CellShape {
        Vec3d center, axis;
        double radius = 0.0, spread = std::numbers::pi;
    };
    std::vector<CellShape> shapes;
    std::vector<int> usedCells;
    for (int c = 0; c < nCells; ++c)
        if (start[c] != start[c + 1])
            usedCells.push_back(c);
    // Cells in Morton order: the clusters one cube view sees then lie in few
    // runs of the buffer, which the drawing merges into few ranges.
    std::sort(usedCells.begin(), usedCells.end(),
              [g](int a, int b) { return morton(a, g) < morton(b, g); });
    for (const int c : usedCells) {
        CellShape shape;
        BoundingBox cellBox;
        bool allFinite = true;
        bool degenerate = false;
        Vec3d normalSum;
        for (unsigned k = start[c]; k < start[c + 1]; ++k) {
            const std::array<unsigned, 3>& t = input.triangles[order[k]];
            Vec3d p[3];
            for (int i = 0; i < 3; ++i) {
                p[i] = toDouble(input.points[t[i]]);
                allFinite = allFinite && Tamb::is_finite(p[i]);
                cellBox.grow(p[i]);
            }
            const Vec3d n = Tamb::cross(p[1] - p[0], p[2] - p[0]);
            const double length = Tamb::length(n);
            if (length > 0.0 && std::isfinite(length))
                normalSum += n / length;
            else
                degenerate = true;
        }
        if (!allFinite) {
            shape.radius = std::numeric_limits<double>::infinity();
            shapes.push_back(shape);
            continue;
        }
        shape.center = cellBox.center();
        for (unsigned k = start[c]; k < start[c + 1]; ++k)
            for (const unsigned v : input.triangles[order[k]])
                shape.radius =
                    std::max(shape.radius, Tamb::length(toDouble(input.points[v]) - shape.center));
        shape.radius *= 1.0 + 1e-9;
        const unsigned count = start[c + 1] - start[c];
        const double sumLength = Tamb::length(normalSum);
        // Normals that (nearly) cancel, or a triangle without a normal, give
        // no facing information.
        if (!degenerate && sumLength > 1e-6 * count) {
            shape.axis = normalSum / sumLength;
            double spread = 0.0;
            for (unsigned k = start[c]; k < start[c + 1]; ++k) {
                const std::array<unsigned, 3>& t = input.triangles[order[k]];
                const Vec3d a = toDouble(input.points[t[0]]);
                Vec3d n =
                    Tamb::cross(toDouble(input.points[t[1]]) - a, toDouble(input.points[t[2]]) - a);
                n /= Tamb::length(n);
                spread =
                    std::max(spread, std::acos(std::clamp(Tamb::dot(n, shape.axis), -1.0, 1.0)));
            }
            shape.spread = spread + 1e-9;
        }
        shapes.push_back(shape);
    }

    set.indices.reserve(6 * nTriangles);
    set.clusters.reserve(2 * usedCells.size());
    // The buffer vertex of each input point within the cluster being made.
    std::vector<unsigned> local(input.points.size(), 0);
    std::vector<std::size_t> localOf(input.points.size(), 0);
    std::size_t clusterNumber = 0;
    for (const bool back : {false, true}) {
        if (back)
            set.backStart = static_cast<unsigned>(set.sources.size());
        for (std::size_t u = 0; u < usedCells.size(); ++u) {
            const int c = usedCells[u];
            ++clusterNumber;
            PmvcCluster cluster;
            cluster.center = shapes[u].center;
            cluster.radius = shapes[u].radius;
            cluster.spread = shapes[u].spread;
            cluster.axis = back ? -1.0 * shapes[u].axis : shapes[u].axis;
            cluster.first = static_cast<unsigned>(set.indices.size());
            auto vertex = [&](unsigned point) {
                if (localOf[point] != clusterNumber) {
                    localOf[point] = clusterNumber;
                    local[point] = static_cast<unsigned>(set.sources.size());
                    set.sources.push_back(point);
                }
                set.indices.push_back(local[point]);
            };
            for (unsigned k = start[c]; k < start[c + 1]; ++k) {
                const std::array<unsigned, 3>& t = input.triangles[order[k]];
                vertex(t[0]);
                vertex(back ? t[2] : t[1]);
                vertex(back ? t[1] : t[2]);
            }
            cluster.count = static_cast<unsigned>(set.indices.size()) - cluster.first;
            set.clusters.push_back(cluster);
        }
    }
    return set;
}

bool pmvc_may_face(const PmvcCluster& cluster, const Vec3d& eye) {
    const Vec3d d = eye - cluster.center;
    const double distance = Tamb::length(d);
    if (!(distance > cluster.radius) || !(cluster.spread < std::numbers::pi / 2.0))
        return true;
    // The largest d . n over the cone bounds (eye - x) . n for every point x
    // of the sphere from above, less the radius.
    const double theta = std::acos(std::clamp(Tamb::dot(d, cluster.axis) / distance, -1.0, 1.0));
    if (!(theta > cluster.spread))
        return true;
    const double best = distance * std::cos(theta - cluster.spread);
    return !(best + cluster.radius < -Margin * (distance + cluster.radius));
}

bool pmvc_may_show_in_face(const PmvcCluster& cluster, const Vec3d& eye, int m, double zNear,
                           double zFar) {
    if (m < 0 || m > 5)
        return true;
    const Vec3d q = cluster.center - eye;
    const double r = cluster.radius;
    const double margin = Margin * (Tamb::length(q) + r);
    const int i = ViewAxis[m];
    const double along = ViewSign[m] * q[i];
    if (along - r > zFar + margin || along + r < zNear - margin)
        return false;
    // The four side planes through the eye: along = +-q[j] for the other two axes.
    for (int j = 0; j < 3; ++j) {
        if (j == i)
            continue;
        if ((along - q[j]) * std::numbers::sqrt2 / 2.0 < -r - margin ||
            (along + q[j]) * std::numbers::sqrt2 / 2.0 < -r - margin)
            return false;
    }
    return true;
}
