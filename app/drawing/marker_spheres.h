#pragma once
// The constraint markers of Step 5 as one indexed triangle batch: one sphere
// of radius MarkerRadius, MarkerSlices slices and MarkerStacks stacks per
// constraint, the same tessellation GLUT's solid sphere draws (poles on the
// z axis, slices turning clockwise seen from +z, one triangle strip per stack),
// already moved to its centre and carrying its colour. Vertex records as in
// mesh_arrays.h: point, normal, RGBA (alpha 1). CPU side only.

#include <cstdint>
#include <vector>

#include "modeling/mesh0.h"
#include "util/vector.h"

struct ConstraintMarker {
    Tamb::Vec3d centre;
    Tamb::Vec3d color;
};

struct MarkerSpheres {
    static constexpr double MarkerRadius = 0.0125;
    static constexpr int MarkerSlices = 12;
    static constexpr int MarkerStacks = 12;

    std::vector<float> vertices;
    // GL_TRIANGLES, three records per triangle.
    std::vector<std::uint32_t> triangles;
};

// One marker per constraint, in vertex order. On a two-sided surface off the
// rim: a front constraint in frontColor at p + r n, a back one in backColor at
// p - r n; on every other vertex a front constraint in frontColor at p (the
// back flag is not shown). r = MarkerRadius, n the vertex normal (zero when
// the mesh has none).
std::vector<ConstraintMarker> constraint_markers(const Mesh0& mesh);

// The spheres of the markers in their order.
MarkerSpheres marker_spheres(const std::vector<ConstraintMarker>& markers);
