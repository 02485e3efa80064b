#pragma once
// A surface and its edges in one pass (mesh_programs.h): the picture of a
// face batch followed by draw_mesh_edges with lighting off, the line width
// in force and the given edge colour, without a line primitive. Every pixel
// within the line's half width of an edge of the face under it takes the
// edge colour (for a smoothed line the half width grows by half a pixel, the
// reach of its antialiasing); faces the caller culls show only their edges,
// which the separate lines draw there too.
//
// The points are drawn relative to their origin under the caller's modelView
// (relative_drawing.h).
//
// Where the programs cannot reproduce the caller's state (no GLSL 1.50, a
// light or a cull mode they do not model) the two batches are drawn as
// before. The current colour, lighting and culling are left as they were.

#include <vector>

#include "app/drawing/mesh_buffer_cache.h"
#include "app/drawing/screen_ranges.h"
#include "modeling/mesh0.h"
#include "util/matrix.h"
#include "util/vector.h"

// draw_mesh_colored (both sides, each in its own colours; back faces must be
// culled) with the edges. With `only`, just the faces whose kept ranges can
// meet that window rectangle, as draw_mesh_colored draws them.
void draw_mesh_colored_with_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                                  double alpha, const Tamb::Vec3d& edgeColor, const PixelRect* only = nullptr);
// draw_mesh_shaded (the current colour) with the edges.
void draw_mesh_shaded_with_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                                 const Tamb::Vec3d& edgeColor);
// draw_meshes_shaded with the edges, all meshes from one kept buffer.
void draw_meshes_shaded_with_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers,
                                   const std::vector<Mesh0>& meshes, const Tamb::Vec3d& edgeColor);
