#pragma once
// Small geometric queries on 3D lines and triangles, and a positive angle.

#include "util/vector.h"

namespace Tamb {

// Meets the line through a and b with the plane of the triangle t0, t1, t2:
// s * a + (1 - s) * b = u * t0 + v * t1 + (1 - u - v) * t2 with
// lineWeights = (s, 1 - s) and triangleWeights = (u, v, 1 - u - v). The point is
// inside the triangle when all three triangle weights are at least 0; no range
// test is made here. Returns false, outputs untouched, when the line is parallel
// to the plane, the triangle is degenerate or a = b.
bool intersectRayTriangle(const Vec3d& a, const Vec3d& b, const Vec3d& t0, const Vec3d& t1,
                          const Vec3d& t2, Vec2d& lineWeights, Vec3d& triangleWeights);

// The mutually closest points of the line through a0, a1 and the line through
// b0, b1: s * a0 + (1 - s) * a1 and t * b0 + (1 - t) * b1 with weightsA = (s, 1 - s)
// and weightsB = (t, 1 - t). Parallel or degenerate lines give (0, 1) for both,
// the points a1 and b1. Always returns true.
bool closestPointsOfLines(const Vec3d& a0, const Vec3d& a1, const Vec3d& b0, const Vec3d& b1,
                          Vec2d& weightsA, Vec2d& weightsB);

// The angle of (x, y) in radians, in [0, 2 pi); (0, 0) gives 0.
double positiveAtan2(double y, double x);

} // namespace Tamb
