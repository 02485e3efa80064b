/*
 * Maps a point by scaling, rotating, then translating it; a vector is only rotated.
 */
#include "browsing/placement.h"

Tamb::Vec3d Placement::apply(const Tamb::Vec3d& p) const {
    return translation + Tamb::transform_point(rotation, scale * p);
}

Tamb::Vec3d Placement::rotate_vector(const Tamb::Vec3d& v) const {
    return Tamb::transform_point(rotation, v);
}
