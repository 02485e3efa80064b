#pragma once
// The mesh display routines of the interaction modes: one batch per call, in
// the corner order of mesh_batch.h. The caller sets lighting, blending,
// culling, line width and colour; vertex normals must be current (nothing
// here recomputes them). The current colour and normal are left as they were.
//
// A Mesh0 is drawn from GL buffer objects kept between frames in the
// caller's MeshBufferCache (Core's): they are rebuilt only when the mesh's
// displayRevision changes, which every writer of drawn data in Mesh0 does
// (modeling/mesh0.h): a surface is changed in place only through those.
// Other mesh types and the blur shells are gathered again on every call and
// drawn from client arrays.
//
// Every routine that draws takes the caller's modelView (relative_drawing.h)
// and draws its points relative to their origin under it.
//
// No OpenGL header here: the templates gather on the CPU side and hand the
// arrays to the GL functions of mesh_display.cpp.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/drawing/mesh_batch.h"
#include "app/drawing/mesh_buffer_cache.h"
#include "app/drawing/relative_drawing.h"
#include "app/drawing/screen_ranges.h"
#include "modeling/mesh0.h"

// The GL calls under these routines, shared with browse_drawing.cpp; mode is a
// GL primitive, texcoords feeds the positions as texture coordinate 0 too.
// The batch's client arrays (its normals and colours when it has them) under
// modelView moved to the batch's origin; the current colour and normal and
// the client arrays are restored, since drawing from arrays leaves them
// undefined.
void draw_batch_arrays(const Tamb::Matrix4& modelView, unsigned mode, const MeshBatch& batch, bool texcoords);
// Vertex records of mesh_arrays.h, from a bound buffer (address 0: offsets)
// or from client memory (address = the records' address). Client state only:
// the caller saves and restores it.
void set_record_pointers(std::uintptr_t address, bool normals, bool colors, bool texcoords);
// Elements [first, first + count) of kept buffers of vertex records, under the
// model-view matrix in force (the caller moves it to the records' origin);
// arrays, bindings, the current colour and normal are restored afterwards.
void draw_record_elements(unsigned mode, unsigned vertexBuffer, unsigned indexBuffer, std::size_t first,
                          std::size_t count, bool normals, bool colors, bool texcoords);
// The same for buffers of recordCount records, telling the driver their range
// so that it need not scan the indices for it on every frame.
void draw_record_range(unsigned mode, unsigned vertexBuffer, unsigned indexBuffer, std::size_t recordCount,
                       std::size_t first, std::size_t count, bool normals, bool colors, bool texcoords);

// GL_TRIANGLES / GL_LINES of a gathered batch (its normals and colours when it
// has them).
void draw_triangle_batch(const Tamb::Matrix4& modelView, const MeshBatch& batch);
void draw_line_batch(const Tamb::Matrix4& modelView, const MeshBatch& batch);
// The lines with GL_POLYGON_OFFSET_FILL off; the enable state is restored.
void draw_edge_batch(const Tamb::Matrix4& modelView, const MeshBatch& batch);

// The current matrices and viewport.
ScreenProjection current_screen_projection();
// The current projection and viewport with modelView in place of OpenGL's
// float model-view matrix: for measuring the window box of points far from
// the world's origin.
ScreenProjection screen_projection(const Tamb::Matrix4& modelView);

// The routines below that take `only` draw, when it is given, just the kept
// ranges that can meet that window rectangle (screen_ranges.h), in order: for
// a frame that redraws that rectangle alone under a scissor box.
// A Mesh0 comes only from kept buffers: the deleted overloads keep the
// templates, which gather on every call, from taking one.

// Every edge as a line in the current colour.
void draw_mesh_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                     const PixelRect* only = nullptr);
void draw_mesh_edges(const Tamb::Matrix4& modelView, const Mesh0& mesh) = delete;
template <class Mesh> void draw_mesh_edges(const Tamb::Matrix4& modelView, const Mesh& mesh) {
    draw_edge_batch(modelView, gather_edges(mesh));
}
// Every face as plain triangles, points only.
void draw_mesh_faces(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh);
void draw_mesh_faces(const Tamb::Matrix4& modelView, const Mesh0& mesh) = delete;
template <class Mesh> void draw_mesh_faces(const Tamb::Matrix4& modelView, const Mesh& mesh) {
    draw_triangle_batch(modelView, gather_faces(mesh));
}
// Every face with its vertex normals, in the current colour.
void draw_mesh_shaded(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh);
void draw_mesh_shaded(const Tamb::Matrix4& modelView, const Mesh0& mesh) = delete;
template <class Mesh> void draw_mesh_shaded(const Tamb::Matrix4& modelView, const Mesh& mesh) {
    draw_triangle_batch(modelView, gather_shaded(mesh));
}

// All meshes of the list from one kept buffer (MeshBufferCache::group), as
// draw_mesh_shaded and draw_mesh_edges of each: for many small meshes that
// change together, such as the placed grains.
void draw_meshes_shaded(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const std::vector<Mesh0>& meshes);
void draw_meshes_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const std::vector<Mesh0>& meshes);
// Every face of every mesh in order, loop corners with (front colour, alpha),
// the vertex normal and the point, from one kept buffer named by list: the
// batches of gather_one_sided drawn one after the other.
void draw_meshes_front_colored(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const void* list,
                               const std::vector<const Mesh0*>& meshes, double alpha);

// Both sides of a surface: front colours on the side the normals point to,
// back colours on the other, each with the given alpha.
void draw_mesh_colored(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh, double alpha,
                       const PixelRect* only = nullptr);
// Step 5's constraint markers of the surface (marker_spheres.h) in one batch,
// lit by the caller's lighting; the current colour is left as it was.
void draw_constraint_markers(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                             const PixelRect* only = nullptr);

// The translucent blur display of Step 6. kind 0: the surface itself in grey
// (0.8, 0.8, 0.8, 0.5); kind 1: the front shell, (frontColor, 0.5) at point +
// blur * n; kind 2: the back shell, (backColor, 0.5) at point - blur * n. The
// offset always uses the unflipped normal n (not renormalised); flipNormals
// only negates the emitted normals. Any other kind gives an empty batch.
MeshBatch gather_blur_shell(const Mesh0& mesh, int kind, bool flipNormals);
void draw_blur_shell(const Tamb::Matrix4& modelView, const Mesh0& mesh, int kind, bool flipNormals);
