#pragma once
// Polar profiles: the horizontal curves of Step 2 turned into the form the
// sweeps and the synthesis take. Modeler::build_polar_profiles (declared in
// modeler.h) fills Layer::polarProfiles; this header holds its helpers.
//
// A polar point is (r, theta) with theta = positiveAtan2 in [0, 2 pi), or
// (r, t) with t the relative angular position in a sector (0 at its start,
// 1 at its end). Angles grow counter-clockwise from +x of the top view.

#include <string>
#include <vector>

#include "modeling/layer.h"
#include "util/polyline.h"
#include "util/vector.h"

// The point (r cos a, r sin a) with a = a0 + t (a1 - a0), for p = (r, t): the
// inverse of the wedge mapping.
Tamb::Vec2d wedgePoint(double a0, double a1, const Tamb::Vec2d& p);

// The walk of a folded revolution's closed curve: one (r, t) list per sector,
// before resampling. Starts at the crossing of angle 0 (r0, 0), emits a point
// when its successor lies inside the current sector and a border point (t 1
// in one sector, t 0 in the next) in its place otherwise; ends after one full
// turn. The curve must pass polar_profile_problem.
std::vector<std::vector<Tamb::Vec2d>> sector_walk(const Tamb::Polyline2d& curve,
                                                  const std::vector<double>& foldAngles);

// Why the layer's polar profiles cannot be built, or empty when they can.
// folded: the model will be folded with these sector widths; the layer then
// counts as FOLDED_REVOLUTION unless it is CLOSED_SECTION. A folded revolution
// needs a curve that winds round the axis (either way round: a clockwise one
// is walked reversed); a closed section needs K usable curves whose first
// points lie inside a sector.
std::string polar_profile_problem(const Layer& layer, bool folded,
                                  const std::vector<double>& foldAngles);
