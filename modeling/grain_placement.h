#pragma once
// Placing copies of a grain template on a surface: the frame a copy stands
// in, and the copy itself. Layer::distribute_grains (grain_placement.cpp)
// scatters them over the marked faces; Step 4's preview places one.

#include <vector>

#include "modeling/grain_budget.h"
#include "modeling/mesh0.h"
#include "util/vector.h"

// Orthonormal, right-handed: x along the surface normal, y world up (0, 1, 0)
// projected into the tangent plane, z = x cross y.
struct GrainFrame {
    Tamb::Vec3d x{1.0, 0.0, 0.0};
    Tamb::Vec3d y{0.0, 1.0, 0.0};
    Tamb::Vec3d z{0.0, 0.0, 1.0};
};

// The frame for a surface normal (any length). Where the normal is vertical
// (up has no tangent part) y is the x axis (1, 0, 0) projected instead; a zero
// or non-finite normal gives the identity frame.
GrainFrame grain_frame(const Tamb::Vec3d& normal);

// A copy of the template (points, vertex, edge and face records, normals and
// the mesh flags, but not its averaging operator: nothing solves on a copy)
// whose every point p becomes p.x X + p.y Y + p.z Z + origin; face and vertex
// normals are then recomputed.
Mesh0 place_grain(const Mesh0& grainTemplate, const GrainFrame& frame, const Tamb::Vec3d& origin);

// What Layer::distribute_grains would place on the marked faces of mesh at
// the spacing: an upper estimate of the grain count and of the copies'
// memory, infinite for a spacing that is not positive and finite.
GrainPrediction predict_grain_placement(const Mesh0& mesh, const Mesh0& grainTemplate, double spacing);

struct Layer;

// A variation's grains (Step 7): when the layer has a grain,
// layer.distribute_grains on meshes.back(), with the budget less what meshes
// already hold, and the placed grains moved to the end of meshes in order,
// which leaves layer.grainInstances empty. Nothing when meshes is empty, the
// layer has no grain or the placement is refused (grainInstances then stays).
void place_variation_grains(Layer& layer, std::vector<Mesh0>& meshes);
