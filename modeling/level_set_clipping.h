#pragma once
// Level-set clipping: a layer's coloured surface is the part of its level-set
// mesh where the value, interpolated linearly along every edge, is at least 0.
//
// Mesh0::from_level_set (declared in mesh0.h, defined in level_set_clipping.cpp)
// builds that Mesh0. Its vertex and face order is a file format: the Step 4 to
// Step 6 files store data by index and are applied to meshes clipped again.
//   - vertices: the kept source vertices (value >= 0, or not a number) in source
//     order, then one vertex per crossing edge in source edge order;
//   - faces: in source face order, one or two per source face. The corners of
//     a face are collected from the halfedge OpenMesh records for it (for
//     add_face(A, B, C) that is C->A), so a clipped quad (p0, p1, p2, p3) is
//     split along p0-p2 into (p0, p1, p2) and (p3, p0, p2).
// A vertex whose value is exactly 0 is kept but is never a corner, so every
// face touching it vanishes. The source's edges get crossesZero and t; it must
// carry current face normals (the sweeps compute them).

#include "modeling/mesh0.h"
#include "modeling/mesh4.h"

// target's value of vertex i := source's value of vertex i, for every vertex of
// target; nothing else is copied. A source with fewer vertices than the target
// prints one line and leaves the target unchanged.
void copy_vertex_values(Mesh4& target, const Mesh4& source);
