#pragma once
// The rest shape and rigid deformer of one Deform drag of the sketch steps:
// every three consecutive points of the polyline form a triangle (wrapping
// round on a closed one), so each point is tied to its two successors.

#include <vector>

#include "util/polyline.h"
#include "util/rigid_deformer_2d.h"

struct PolylineDeformer {
    // The polyline (points and closed flag) as it was at the press.
    Tamb::Polyline2d rest;
    Tamb::RigidDeformer2D deformer;

    // Copies the polyline and builds the deformer on it; the fixed points are
    // set afterwards with deformer.setConstraints.
    void init(const Tamb::Polyline2d& polyline);
    // The deformed rest shape for one target per point (only the fixed points'
    // targets are read), with the closed flag of the rest shape.
    Tamb::Polyline2d deform(const std::vector<Tamb::Vec2d>& targets);
};
