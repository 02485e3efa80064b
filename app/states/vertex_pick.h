#pragma once
// The vertex under the cursor: the nearest triangle that the eye ray meets,
// and of it the corner with the largest barycentric weight. Steps 5 and 6
// paint through it on every mouse move.
//
// Corners are taken in face-loop order (to-vertices of the face's halfedge,
// then of next, next-next); a tie between weights goes to the earlier corner,
// a tie between faces at the same distance to the later face. Hits behind
// the eye (distance <= 0) are ignored, so an eye inside a closed surface picks
// what lies in front of it.

#include "modeling/mesh0.h"
#include "util/vector.h"

// Pick along the ray from origin in direction (unit length, world frame).
// Returns the vertex index, or -1 when no face is hit. hitDistance, when
// given, receives the distance along the ray of the picked face (untouched
// on -1).
int pick_vertex_ray(const Mesh0& mesh, const Tamb::Vec3d& origin, const Tamb::Vec3d& direction,
                    double* hitDistance = nullptr);

// Pick under the window point (pixels, x right, y down) through the viewer's
// eye ray. rayDirection, when given, receives the ray's unit direction.
int pick_vertex(const Mesh0& mesh, int x, int y, Tamb::Vec3d* rayDirection = nullptr);
