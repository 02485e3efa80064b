/*
 * Implements the salad drags as plain geometry on a Placement: moving along the ground plane or
 * along the vertical through the piece, turning it by angles taken from the view, and scaling it.
 * Each candidate distance along the eye ray is checked against the reach with within. Every
 * function returns false before writing anything, so a refused step leaves the placement as it
 * was.
 */
#include "app/states/salad_drags.h"

#include <algorithm>
#include <cmath>

#include "util/geometry_queries.h"
#include "util/matrix.h"

namespace {

constexpr double TwoPi = 6.283185307179586;

bool within(const DragReach& reach, double distance) {
    // isfinite rejects the infinity or NaN that comes from dividing by a zero ray component, such
    // as a horizontal ray in move_on_ground.
    return std::isfinite(distance) && distance > reach.nearest && distance < reach.farthest;
}

Tamb::Vec3d row(const Tamb::Matrix4& m, int i) {
    return {m(i, 0), m(i, 1), m(i, 2)};
}

} // namespace

bool move_on_ground(Placement& placement, const Tamb::Vec3d& origin, const Tamb::Vec3d& direction,
                    const DragReach& reach) {
    // Solves origin.y + s * direction.y = translation.y; for example origin.y 5, direction.y -0.5
    // and translation.y 0 give s = 10.
    const double s = (placement.translation[1] - origin[1]) / direction[1];
    if (!within(reach, s))
        return false;
    placement.translation[0] = origin[0] + s * direction[0];
    placement.translation[2] = origin[2] + s * direction[2];
    return true;
}

bool eye_level_with(const Placement& placement, const Tamb::Vec3d& eye, const DragReach& reach) {
    return std::abs(placement.translation[1] - eye[1]) < reach.nearest;
}

bool move_vertically(Placement& placement, const Tamb::Vec3d& origin, const Tamb::Vec3d& direction,
                     const DragReach& reach) {
    const Tamb::Vec3d up{0.0, 1.0, 0.0};
    // A ray parallel to up has a zero cross product and no single closest point; the negated
    // comparison also rejects NaN.
    if (!(Tamb::length(Tamb::cross(direction, up)) > 1e-12))
        return false;
    const Tamb::Vec3d& t = placement.translation;
    Tamb::Vec2d onVertical, onRay;
    // The vertical line is given by its points at heights 0 and 1, so its line parameter at the
    // closest point equals the height itself.
    Tamb::closestPointsOfLines({t[0], 0.0, t[2]}, {t[0], 1.0, t[2]}, origin, origin + direction,
                               onVertical, onRay);
    // The segment between the closest points is perpendicular to the ray, so
    // the new origin's depth along the ray is the ray's own weight.
    const double height = onVertical[1];
    if (!within(reach, onRay[1]) || !std::isfinite(height))
        return false;
    placement.translation[1] = height;
    return true;
}

bool orthonormalize_rotation(Tamb::Matrix4& m) {
    Tamb::Vec3d r0 = row(m, 0), r1 = row(m, 1), r2 = row(m, 2);
    const auto unit = [](Tamb::Vec3d& v) {
        const double len = Tamb::length(v);
        if (!(len > 1e-12) || !std::isfinite(len))
            return false;
        v /= len;
        return true;
    };
    if (!unit(r0))
        return false;
    // Takes away r1's component along r0 so that the rows become orthogonal before r1 is
    // normalised.
    r1 -= Tamb::dot(r1, r0) * r0;
    if (!unit(r1))
        return false;
    r2 -= Tamb::dot(r2, r0) * r0 + Tamb::dot(r2, r1) * r1;
    if (!unit(r2))
        return false;
    // Starting from the identity drops any translation and sets the fourth row and column to 0, 0,
    // 0, 1.
    Tamb::Matrix4 result = Tamb::Matrix4::identity();
    const Tamb::Vec3d rows[3] = {r0, r1, r2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result(i, j) = rows[i][j];
    // m is only written once all three rows have passed, so a failure leaves it unchanged.
    m = result;
    return true;
}

bool turn_piece(Placement& placement, const Tamb::Camera& camera, int dx, int dy, int width,
                int height) {
    if (width <= 0 || height <= 0)
        return false;
    const Tamb::Vec3d& U = camera.up;
    // For example, dx equal to a quarter of the width turns by -pi/2 about the camera's up vector.
    const Tamb::Matrix4 R1 = Tamb::rotationMatrix4(U, -TwoPi * dx / width);
    const Tamb::Vec3d a = Tamb::transform_point(R1, Tamb::cross(U, camera.eye - camera.center));
    // a is zero when the eye looks straight along up, which leaves no sideways axis to turn about.
    if (!(Tamb::length(a) > 1e-12))
        return false;
    const Tamb::Matrix4 R2 = Tamb::rotationMatrix4(a, TwoPi * dy / height);
    Tamb::Matrix4 turned = placement.glRotation * R1 * R2;
    if (!orthonormalize_rotation(turned))
        return false;
    placement.glRotation = turned;
    placement.rotation = Tamb::transpose(turned);
    return true;
}

bool scale_piece(Placement& placement, int lastY, int y, int height) {
    if (height <= 0)
        return false;
    // For height 400 and a move up from row 300 to row 200 the factor is 1.25; a move down by more
    // than the height makes it negative, and the max clamp catches that.
    const double factor = 1.0 + static_cast<double>(lastY - y) / height;
    placement.scale = std::max(placement.scale * factor, MinPieceScale);
    return true;
}
