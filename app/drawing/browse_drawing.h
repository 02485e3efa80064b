#pragma once
// The drawing of Browsing mode: surfaces with both sides coloured, the cut
// face and its outlines, and the noise program around them. Every triangle
// corner carries its colour, its normal, texture coordinate 0 = its position
// (the solid-texture coordinate of the noise program) and its position.
//
// Two-sided drawing (draw_mesh0_two_sided, draw_two_sided_arrays): one batch
// of triangles; per face its three loop corners (face_loop.h) with frontColor
// (backColor when opposite) and the vertex normal n, then its corners in
// reverse order with the other colour and -n. With back faces culled the side
// n points to shows the front colour (the back colour when opposite).
//
// A Mesh0 that is not drawn opposite comes from the caller's kept GL buffers
// (mesh_buffer_cache.h); the clipped surfaces, the opposite ones and the cut
// face from BrowseDisplayCache's (browse_display_cache.h), so that a frame of a cut scene neither
// gathers nor hands over any vertex data. Every drawing routine draws its
// points relative to their origin under the caller's modelView
// (relative_drawing.h). No OpenGL header here; the GL calls are in the .cpp.

#include <vector>

#include "app/drawing/mesh_arrays.h"
#include "app/drawing/mesh_batch.h"
#include "app/drawing/mesh_buffer_cache.h"
#include "browsing/mesh2.h"
#include "browsing/mesh3.h"
#include "modeling/mesh0.h"
#include "util/matrix.h"

struct Surface;

namespace Tamb {
struct ProgramObject;
}

// The indexed two-sided batch of a mesh (its twoSided list is the corner order
// above); opposite exchanges the colours, never the normals.
template <class Mesh> MeshArrays gather_two_sided_arrays(const Mesh& mesh, bool opposite) {
    const auto front = [&mesh](typename Mesh::VertexHandle v) { return mesh.data(v).frontColor; };
    const auto back = [&mesh](typename Mesh::VertexHandle v) { return mesh.data(v).backColor; };
    return opposite ? gather_mesh_arrays(mesh, 1.0, back, front) : gather_mesh_arrays(mesh, 1.0, front, back);
}

// The twoSided list of the arrays as triangles.
void draw_two_sided_arrays(const Tamb::Matrix4& modelView, const MeshArrays& arrays);
void draw_mesh0_two_sided(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                          bool opposite);

// Browsing mode's display of an uncut surface: every face's loop corners with
// (frontColor, alpha), the vertex normal and the point, from the kept buffers.
void draw_mesh0_front(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh, double alpha);
// draw_mesh0_front of every surface in order, in one draw from one kept
// entry for the list (MeshBufferCache::front_group): it holds only the front
// records and the loop corners, so the first frame after an entry uploads
// each mesh once and nothing that frame does not draw (the back records,
// the two-sided and edge lists wait for a display that needs them).
void draw_surfaces_front(const Tamb::Matrix4& modelView, MeshBufferCache& buffers,
                         const std::vector<Surface>& surfaces, double alpha);

// Whether a cut-face face is drawn: its region names a surface that exists
// (a cut face older than the surfaces may name more) and is visible; region
// -1 (inside a hole) never is.
bool cut_face_shown(const Mesh2& cutFace, Mesh2::FaceHandle f, const std::vector<Surface>& surfaces);
// The shown faces' loop corners: (vertex colour, 1), the vertex normal, the
// point. A cut face without vertex normals gives zero normals.
MeshBatch gather_cut_face(const Mesh2& cutFace, const std::vector<Surface>& surfaces);
// The shown faces' closed outlines as line pairs (c0 c1, c1 c2, c2 c0), points only.
MeshBatch gather_cut_face_outlines(const Mesh2& cutFace, const std::vector<Surface>& surfaces);

// The noise program's inputs (the program is in use): "u_time" 0, "u_flagNoise",
// the lookup textures on units 0 and 1, "u_texWeight0" = 2 and "u_texWeight1" =
// 3 with the two weight volumes bound as 3D textures on units 2 and 3; unit 3
// is active afterwards. Every location is looked up by name at each use.
void bind_noise_inputs(const Tamb::ProgramObject& program, bool flagNoise, unsigned weights0, unsigned weights1);
// A one-integer uniform of the program in use; a missing uniform prints the
// program's message and the value is ignored.
void set_program_int(const Tamb::ProgramObject& program, const char* uniform, int value);
// Undoes bind_noise_inputs and returns to the fixed-function pipeline:
// units 3 and 2 without a 3D texture, units 0 and 1 without a 2D texture and
// with 2D texturing off, unit 0 active, no program in use.
void release_noise_inputs();
