#pragma once
// Step 5's constraint markers as one point each, shaded as the sphere they
// stand for (mesh_programs.h): a tessellated sphere of a few pixels costs
// hundreds of triangles to set up. Each pixel of the point casts its eye ray
// at the sphere of radius MarkerSpheres::MarkerRadius and takes the lit
// colour and depth of the hit.
//
// A point is clipped by its centre and limited in size, so a marker whose
// point would leave the viewport, reach the near or far plane, or outgrow the
// largest point is left to the tessellated spheres. No OpenGL header here.

#include <cstddef>
#include <vector>

#include "app/drawing/mesh_buffer_cache.h"

// Draws the markers of b (built by MeshBufferCache::markers) that can be
// points in the current view, lit by the caller's lighting; returns the
// indices of the others, in order: all of them when the program cannot
// reproduce the state.
std::vector<std::size_t> draw_marker_points(MeshPrograms& programs, const MeshBuffers& b);
