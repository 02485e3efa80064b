#pragma once
// Multiresolution pyramid of a plain model's (r, theta) profile, filled and
// used by the variation synthesis.

#include <vector>

#include "util/vector.h"

struct ProfilePyramid {
    // levels[0] is the profile; each further level has ceil(n / 2) points of
    // the one before; the last has one point (or is the profile itself when
    // that has fewer than two).
    std::vector<std::vector<Tamb::Vec2d>> levels;
    // details[i] = levels[i] minus the upsampled levels[i + 1], as many points
    // as levels[i]; one entry fewer than levels.
    std::vector<std::vector<Tamb::Vec2d>> details;
};
