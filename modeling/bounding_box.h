#pragma once
// Axis-aligned box of a point set. The empty box has max = -DBL_MAX and
// min = +DBL_MAX in every component, so the first point grown in sets both;
// its diagonal is therefore not finite and its centre is the origin.

#include "util/vector.h"

struct BoundingBox {
    Tamb::Vec3d max;
    Tamb::Vec3d min;

    // The empty box.
    BoundingBox();

    // Component-wise maximum into max, minimum into min.
    void grow(const Tamb::Vec3d& point);
    // 0.5 * (max + min).
    Tamb::Vec3d center() const;
    // Length of max - min.
    double diagonal() const;
};
