#include "app/states/vertex_pick.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/core.h"
#include "app/drawing/face_loop.h"
#include "util/geometry_queries.h"

namespace {

// Two unit vectors perpendicular to the ray direction (zero for a zero direction).
struct RaySlabs {
    Tamb::Vec3d u{0.0, 0.0, 0.0};
    Tamb::Vec3d v{0.0, 0.0, 0.0};

    explicit RaySlabs(const Tamb::Vec3d& d) {
        const double length = Tamb::length(d);
        if (!(length > 0.0) || !std::isfinite(length))
            return;
        const Tamb::Vec3d axis = std::abs(d[0]) <= std::abs(d[1]) && std::abs(d[0]) <= std::abs(d[2])
                                     ? Tamb::Vec3d(1.0, 0.0, 0.0)
                                     : (std::abs(d[1]) <= std::abs(d[2]) ? Tamb::Vec3d(0.0, 1.0, 0.0)
                                                                         : Tamb::Vec3d(0.0, 0.0, 1.0));
        u = Tamb::cross(d, axis);
        u.normalize();
        v = Tamb::cross(d / length, u);
    }

    // True when the three points lie clearly on one side of one of the two
    // planes through the ray line, so the line cannot meet their triangle.
    // The margin (a millionth of the points' distance from the origin) keeps
    // every face the exact test could accept; only grazing faces with a
    // condition far beyond 1e10 could differ.
    bool separates(const Tamb::Vec3d& origin, const Tamb::Vec3d (&p)[3]) const {
        double reach = 0.0;
        double su[3], sv[3];
        for (int i = 0; i < 3; ++i) {
            const Tamb::Vec3d d = p[i] - origin;
            reach = std::max({reach, std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
            su[i] = Tamb::dot(d, u);
            sv[i] = Tamb::dot(d, v);
        }
        const double margin = 1e-6 * reach;
        const auto oneSide = [margin](const double (&s)[3]) {
            return (s[0] > margin && s[1] > margin && s[2] > margin) ||
                   (s[0] < -margin && s[1] < -margin && s[2] < -margin);
        };
        return oneSide(su) || oneSide(sv);
    }
};

} // namespace

int pick_vertex_ray(const Mesh0& mesh, const Tamb::Vec3d& origin, const Tamb::Vec3d& direction,
                    double* hitDistance) {
    const Tamb::Vec3d ahead = origin + direction;
    const RaySlabs slabs(direction);
    double bestDistance = std::numeric_limits<double>::max();
    int result = -1;
    for (const auto f : mesh.faces()) {
        const auto corners = face_loop_corners(mesh, f);
        const Tamb::Vec3d p[3] = {toVec3d(mesh.point(corners[0])), toVec3d(mesh.point(corners[1])),
                                  toVec3d(mesh.point(corners[2]))};
        if (slabs.separates(origin, p))
            continue;
        Tamb::Vec2d lineWeights(0.0, 0.0);
        Tamb::Vec3d w(0.0, 0.0, 0.0);
        // A parallel or degenerate face keeps all weights 0 and is skipped below.
        Tamb::intersectRayTriangle(origin, ahead, p[0], p[1], p[2], lineWeights, w);
        // A weight below 0, or not a number, skips the face.
        if (!(w[0] >= 0.0 && w[1] >= 0.0 && w[2] >= 0.0))
            continue;
        int candidate = -1;
        double largest = 0.0;
        for (int i = 0; i < 3; ++i)
            if (w[i] > largest) {
                largest = w[i];
                candidate = i;
            }
        if (candidate < 0)
            continue;
        const double distance = 1.0 - lineWeights[0];
        if (!(distance > 0.0))
            continue;
        if (distance <= bestDistance) {
            bestDistance = distance;
            result = corners[candidate].idx();
        }
    }
    if (result >= 0 && hitDistance)
        *hitDistance = bestDistance;
    return result;
}

int pick_vertex(const Mesh0& mesh, int x, int y, Tamb::Vec3d* rayDirection) {
    Tamb::Vec3d origin(0.0, 0.0, 0.0);
    Tamb::Vec3d direction(0.0, 0.0, 0.0);
    Core::instance().viewer.eyeRay(x, y, origin, direction);
    if (rayDirection)
        *rayDirection = direction;
    return pick_vertex_ray(mesh, origin, direction);
}
