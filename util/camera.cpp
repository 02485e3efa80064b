/*
 * Implements the camera's three drag motions and its look-at matrix. Each motion computes its
 * result in locals, checks it for degeneracy and finiteness, and only then writes eye, center or
 * up, so a refused step leaves the camera exactly as it was.
 */
#include "util/camera.h"

#include <cmath>

#include "util/matrix.h"

namespace Tamb {

namespace {

// Directions closer than this (sine of the angle) count as parallel: their
// cross product is rounding noise and would give an arbitrary axis.
constexpr double ParallelTolerance = 1e-9;
// A zoom step may shrink the eye distance by at most this factor.
constexpr double MinZoomRatio = 1e-6;

} // namespace

bool Camera::orbit(double a, double b) {
    const double upLength = length(up);
    if (!(upLength > 0.0) || !std::isfinite(upLength))
        return false;
    Vec3d unitUp = up / upLength;
    Vec3d d = rotationMatrix3(unitUp, -a) * (eye - center);
    Vec3d axis = cross(d, unitUp);
    const double axisLength = length(axis);
    // The cross product's length is length(d) times the sine of the angle to up, so scaling the
    // bound by length(d) makes the test independent of the eye distance.
    if (!(axisLength > ParallelTolerance * length(d)))
        return false;
    axis /= axisLength;
    const Matrix3 turn = rotationMatrix3(axis, b);
    d = turn * d;
    // up turns about the same axis as the view, so the vertical turn leaves the angle between them
    // unchanged.
    const Vec3d newUp = turn * unitUp;
    if (!is_finite(d) || !is_finite(newUp))
        return false;
    eye = center + d;
    up = newUp;
    return true;
}

bool Camera::pan(double fx, double fy) {
    const Vec3d v = eye - center;
    const double distance = length(v);
    const double upLength = length(up);
    Vec3d right = cross(v, up);
    const double rightLength = length(right);
    // Neither v nor up is normalised here, so both lengths scale the bound; with v = (0,0,5) and
    // up = (0,1,0), right = (-5,0,0), well above the tolerance.
    if (!(rightLength > ParallelTolerance * distance * upLength))
        return false;
    right /= rightLength;
    const Vec3d shift = right * (fx * distance) + (up / upLength) * (fy * distance);
    if (!is_finite(shift))
        return false;
    eye += shift;
    center += shift;
    return true;
}

bool Camera::zoom(double t) {
    const Vec3d newEye = eye + t * (center - eye);
    const double before = length(center - eye);
    const double after = length(center - newEye);
    // t = 0.5 halves the distance; t = 1 puts the eye on the centre, so after is 0 and the step is
    // refused.
    if (!is_finite(newEye) || !(after > MinZoomRatio * before))
        return false;
    eye = newEye;
    return true;
}

bool lookAtMatrix(const Camera& camera, Matrix4& m) {
    Vec3d forward = camera.center - camera.eye;
    const double forwardLength = length(forward);
    if (!(forwardLength > 0.0))
        return false;
    forward /= forwardLength;
    Vec3d side = cross(forward, camera.up);
    const double sideLength = length(side);
    if (!(sideLength > 0.0))
        return false;
    side /= sideLength;
    const Vec3d up = cross(side, forward);
    m = Matrix4::identity();
    for (std::size_t j = 0; j < 3; ++j) {
        m(0, j) = side[j];
        m(1, j) = up[j];
        m(2, j) = -forward[j];
    }
    m(0, 3) = -dot(side, camera.eye);
    m(1, 3) = -dot(up, camera.eye);
    // The third row is -forward, so its shift -dot(-forward, eye) is written as dot(forward, eye).
    m(2, 3) = dot(forward, camera.eye);
    return true;
}

} // namespace Tamb
