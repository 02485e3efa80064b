/*
 * Grows an axis-aligned box point by point with component-wise minimum and maximum, and derives
 * its centre and diagonal length.
 */
#include "modeling/bounding_box.h"

#include <cfloat>

BoundingBox::BoundingBox() : max(-DBL_MAX, -DBL_MAX, -DBL_MAX), min(DBL_MAX, DBL_MAX, DBL_MAX) {}

void BoundingBox::grow(const Tamb::Vec3d& point) {
    max = Tamb::max(max, point);
    min = Tamb::min(min, point);
}

Tamb::Vec3d BoundingBox::center() const { return 0.5 * (max + min); }

double BoundingBox::diagonal() const { return Tamb::length(max - min); }
