#pragma once
// The occluders of the silhouette renderer's visibility pass: the meshes that
// can hide a line, drawn as filled triangles. These issue geometry only (no
// colour, no state change besides a push and pop of the modelview matrix);
// the caller sets up the pass. The view's OpenGL context must be current.

#include "browsing/mesh2.h"
#include "browsing/mesh3.h"
#include "modeling/mesh0.h"

// All faces, in index order, as one GL_TRIANGLES batch.
void draw_surface_occluders(const Mesh0& mesh);
void draw_surface_occluders(const Mesh3& mesh);

// All faces whose region is not -1: those belong to no surface (a hole).
void draw_cut_face_occluders(const Mesh2& cutFace);
