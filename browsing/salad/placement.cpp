/*
 * Applies a piece's placement to points and vectors, and builds the matching drawing matrix.
 */
#include "browsing/salad/placement.h"

#include <cstddef>

Tamb::Vec3d Placement::apply(const Tamb::Vec3d& p) const {
    return translation + Tamb::transform_point(rotation, scale * p);
}

Tamb::Vec3d Placement::rotate_vector(const Tamb::Vec3d& v) const {
    return Tamb::transform_point(rotation, v);
}

Tamb::Matrix4 Placement::matrix() const {
    Tamb::Matrix4 shift = Tamb::Matrix4::identity();
    Tamb::Matrix4 grow = Tamb::Matrix4::identity();
    for (std::size_t i = 0; i < 3; ++i) {
        shift(i, 3) = translation[i];
        grow(i, i) = scale;
    }
    // transpose(glRotation) is the row-major R, so the product sends p to translation + scale R p,
    // as apply does.
    return shift * grow * Tamb::transpose(glRotation);
}
