#pragma once
// Multiresolution pyramid of a plain model's (r, theta) profile, filled and
// used by the variation synthesis. Profiles here are closed lists of points
// (r, angle step) whose two components are filtered alike; indices wrap.

#include <vector>

#include "util/vector.h"

// m = ceil(n / 2) points; point k = 0.25 P[2k - 1] + 0.5 P[2k] + 0.25 P[2k + 1].
std::vector<Tamb::Vec2d> downsample_closed(const std::vector<Tamb::Vec2d>& points);
// 2n - 1 points when oddLength, else 2n; point 2k = P[k], point 2k + 1 the
// mean of P[k] and P[(k + 1) mod n].
std::vector<Tamb::Vec2d> upsample_closed(const std::vector<Tamb::Vec2d>& points, bool oddLength);

struct ProfilePyramid {
    // levels[0] is the profile; each further level has ceil(n / 2) points of
    // the one before; the last has one point (or is the profile itself when
    // that has fewer than two).
    std::vector<std::vector<Tamb::Vec2d>> levels;
    // details[i] = levels[i] minus the upsampled levels[i + 1], as many points
    // as levels[i]; one entry fewer than levels.
    std::vector<std::vector<Tamb::Vec2d>> details;

    // Replaces levels and details by the pyramid of profile.
    void build(const std::vector<Tamb::Vec2d>& profile);
    // A random variation: copies of the detail lists shuffled in index order
    // with Tamb::random_shuffle15 (a list of c points takes c - 1 draws below
    // 32768 points), then recomposed. The pyramid is left unchanged.
    std::vector<Tamb::Vec2d> reconstruct() const;
    // Level 0 rebuilt from the coarsest level with the given detail lists (one
    // per level but the last, each as long as its level); the unshuffled
    // details give back the profile up to rounding. An empty pyramid gives an
    // empty list; mismatched detail lists give the coarsest level upsampled
    // without them where they do not fit.
    std::vector<Tamb::Vec2d> recompose(const std::vector<std::vector<Tamb::Vec2d>>& detailLists) const;
};
