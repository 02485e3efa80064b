/*
 * Solves small linear systems for the line–triangle and line–line queries, and shifts atan2 into a
 * positive range.
 */
#include "util/geometry_queries.h"

#include <cmath>

#include "util/matrix.h"

namespace Tamb {

bool intersectRayTriangle(const Vec3d& a, const Vec3d& b, const Vec3d& t0, const Vec3d& t1,
                          const Vec3d& t2, Vec2d& lineWeights, Vec3d& triangleWeights) {
    // Rearranging s*a + (1-s)*b = u*t0 + v*t1 + (1-u-v)*t2 gives s(a-b) + u(t2-t0) + v(t2-t1) =
    // t2-b, so these three vectors are the columns of m.
    const Vec3d columns[3] = {a - b, t2 - t0, t2 - t1};
    Matrix3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = columns[j][i];
    if (!m.invert()) return false;
    const Vec3d suv = m * (t2 - b);
    lineWeights = {suv[0], 1.0 - suv[0]};
    triangleWeights = {suv[1], suv[2], 1.0 - suv[1] - suv[2]};
    return true;
}

bool closestPointsOfLines(const Vec3d& a0, const Vec3d& a1, const Vec3d& b0, const Vec3d& b1,
                          Vec2d& weightsA, Vec2d& weightsB) {
    // In the same way, s*a0 + (1-s)*a1 = t*b0 + (1-t)*b1 becomes s*da + t*db = b1 - a1, solved by
    // least squares; if that fails, st keeps (0, 0).
    const Vec3d da = a0 - a1;
    const Vec3d db = b1 - b0;
    Matrix<double, 3, 2> A;
    for (int i = 0; i < 3; ++i) {
        A(i, 0) = da[i];
        A(i, 1) = db[i];
    }
    Vec2d st(0.0, 0.0);
    leastSquares2(A, b1 - a1, st);
    weightsA = {st[0], 1.0 - st[0]};
    weightsB = {st[1], 1.0 - st[1]};
    return true;
}

double positiveAtan2(double y, double x) {
    double angle = std::atan2(y, x);
    if (angle < 0.0) angle += 6.283185307179586;
    // A tiny negative angle rounds up to 2 pi, outside the range.
    return angle < 6.283185307179586 ? angle : 0.0;
}

} // namespace Tamb
