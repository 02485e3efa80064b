#pragma once
// One nested layer of the model: what the user sketched for it and what the
// engine generated from it. A plain value; copies copy every profile and mesh
// (each surface with its own averaging operator).

#include <vector>

#include "modeling/grain_budget.h"
#include "modeling/layer_grain.h"
#include "modeling/mesh0.h"
#include "modeling/mesh4.h"
#include "modeling/profile_pyramid.h"
#include "util/polyline.h"

// The values of Layer::type.
enum LayerType : int {
    // Open vertical profile, swept all round in a plain model.
    REVOLUTION = 0,
    // Open vertical profile in a folded model: its closed horizontal curve is
    // cut into one profile per sector.
    FOLDED_REVOLUTION = 1,
    // Closed vertical profile (a ring-like section), one closed horizontal
    // curve per sector; its presence makes the model folded.
    CLOSED_SECTION = 2,
};

struct Layer {
    int type = REVOLUTION;
    // Points (r, y): r the distance from the vertical axis, y the height.
    // Open for the revolutions, closed for CLOSED_SECTION.
    Tamb::Polyline2d verticalProfile;
    // Plain model: one (r, theta) profile, theta in [0, 2 pi); folded model:
    // one (r, t) profile per sector, t the relative position in the sector.
    std::vector<Tamb::Polyline2d> polarProfiles;
    // The horizontal profiles the sweeps of Step 7 take: plain model one
    // synthesized (r, theta) profile, folded model one (r, t) per wedge.
    std::vector<Tamb::Polyline2d> sweepProfiles;
    // Closed curves of points (x, y) of the horizontal plane (top view): one
    // per revolution layer, one per sector for CLOSED_SECTION.
    std::vector<Tamb::Polyline2d> horizontalCurves;
    ProfilePyramid pyramid;
    // Built on entering Step 3, edited by Step 3's deletions.
    Mesh4 levelSet;
    // The part of levelSet whose value is at least 0, coloured.
    Mesh0 surface;
    bool hasGrain = false;
    LayerGrain grain;
    // The copies of the grain template placed on the layer.
    std::vector<Mesh0> grainInstances;

    // Rebuilds grain.levelSet from curveA, curveB and horizontalCurve, in the
    // grain's own frame: origin at the attachment point on curveA, x the
    // right-hand normal of curveA there, y along curveA, z the cross-section
    // direction. Curves of different or too small counts, a horizontal curve
    // without width or non-finite numbers print one line and leave it empty.
    void build_grain_mesh();

    // Replaces grainInstances with copies of grain.surface on the faces of mesh
    // whose grainMark is set, at least grain.spacing apart (poisson_disk_sample),
    // each standing at its point with its x axis along the interpolated vertex
    // normal (grain_placement.h). mesh needs current vertex normals. Refused
    // before any sampling, with one line and grainInstances left as they were
    // (false): an empty template, or a spacing that is not positive and finite
    // or predicts more than MaxGrainCount grains or more than byteBudget bytes
    // of copies (grain_budget.h). Defined in grain_placement.cpp.
    bool distribute_grains(const Mesh0& mesh, double byteBudget = grain_memory_budget());

    // Random variation synthesis of a plain model (variation_synthesis.cpp).
    // The pyramid of polarProfiles[0] as (r, angle step) pairs, a step below
    // -pi taken + 2 pi. A clockwise profile (steps adding up to less than pi)
    // takes its steps above pi - 2 pi instead, so that it turns once the other
    // way; a profile that still turns less than pi round the axis prints one
    // line and keeps its own profile in every variation.
    void build_pyramid();
    // sweepProfiles := one profile recomposed from pyramid: angles from 0,
    // growing by the recomposed steps scaled to a full turn (2 pi, or -2 pi for
    // a clockwise profile); polarProfiles[0] itself when it does not turn round.
    void synthesize_profile();
};
