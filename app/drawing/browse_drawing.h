#pragma once
// The drawing of Browsing mode: surfaces with both sides coloured, the cut
// face and its outlines, and the noise program around them. Every triangle
// corner carries its colour, its normal, texture coordinate 0 = its position
// (the solid-texture coordinate of the noise program) and its position.
//
// Two-sided drawing (draw_mesh0_two_sided, draw_mesh3_two_sided): one batch
// of triangles; per face its three loop corners (face_loop.h) with frontColor
// (backColor when opposite) and the vertex normal n, then its corners in
// reverse order with the other colour and -n. With back faces culled the side
// n points to shows the front colour (the back colour when opposite).
//
// A Mesh0 that is not drawn opposite comes from the caller's kept GL buffers
// (mesh_buffer_cache.h, Core's); everything else is drawn from client arrays,
// which BrowseDisplayCache keeps between frames so that a frame of a cut
// scene gathers nothing. No OpenGL header here; the GL calls are in the .cpp.

#include <cstdint>
#include <list>
#include <vector>

#include "app/drawing/mesh_arrays.h"
#include "app/drawing/mesh_batch.h"
#include "app/drawing/mesh_buffer_cache.h"
#include "browsing/mesh2.h"
#include "browsing/mesh3.h"
#include "modeling/mesh0.h"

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
void draw_two_sided_arrays(const MeshArrays& arrays);
void draw_mesh0_two_sided(MeshBufferCache& buffers, const Mesh0& mesh, bool opposite);
void draw_mesh3_two_sided(const Mesh3& mesh, bool opposite);

// Browsing mode's display of an uncut surface: every face's loop corners with
// (frontColor, alpha), the vertex normal and the point, from the kept buffers.
void draw_mesh0_front(MeshBufferCache& buffers, const Mesh0& mesh, double alpha);

// Whether a cut-face face is drawn: its region names a surface that exists
// (a cut face older than the surfaces may name more) and is visible; region
// -1 (inside a hole) never is.
bool cut_face_shown(const Mesh2& cutFace, Mesh2::FaceHandle f, const std::vector<Surface>& surfaces);
// The shown faces' loop corners: (vertex colour, 1), the vertex normal, the
// point. A cut face without vertex normals gives zero normals.
MeshBatch gather_cut_face(const Mesh2& cutFace, const std::vector<Surface>& surfaces);
// The shown faces' closed outlines as line pairs (c0 c1, c1 c2, c2 c0), points only.
MeshBatch gather_cut_face_outlines(const Mesh2& cutFace, const std::vector<Surface>& surfaces);
// Triangles of a corner batch with texture coordinate 0 = the position.
void draw_textured_triangles(const MeshBatch& batch);
// Line pairs of a batch, with filled-polygon offset as it is (the caller
// switches it).
void draw_plain_lines(const MeshBatch& batch);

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

// Client arrays of the surfaces and of the cut face, kept from frame to frame.
// A Mesh0's entry follows its display revision; the clipped meshes and the
// cut face have none, so the mode calls changed() whenever a cut, a load, an
// entry or a visibility change may have altered them.
class BrowseDisplayCache {
  public:
    static constexpr std::size_t MaxEntries = 32;

    const MeshArrays& two_sided(const Mesh0& mesh, bool opposite);
    const MeshArrays& two_sided(const Mesh3& mesh, bool opposite);
    // Every edge of a clipped mesh as line pairs (gather_edges).
    const MeshBatch& edges(const Mesh3& mesh);
    const MeshBatch& cut_face(const Mesh2& cutFace, const std::vector<Surface>& surfaces);
    const MeshBatch& cut_face_outlines(const Mesh2& cutFace, const std::vector<Surface>& surfaces);

    // The clipped meshes, the cut face or the surfaces' visibility may differ.
    void changed();
    std::size_t rebuilds() const { return rebuildCount; }

  private:
    struct Entry {
        const void* mesh = nullptr;
        // A Mesh0's display revision, or the generation a clipped mesh was gathered in.
        bool clippedMesh = false;
        std::uint64_t revision = 0;
        bool opposite = false;
        MeshArrays arrays;
    };
    // The entry of (mesh, revision, opposite), made empty (fresh = true) when
    // it was not there.
    Entry& entry_for(const void* mesh, bool clippedMesh, std::uint64_t revision, bool opposite, bool& fresh);

    struct EdgeEntry {
        const void* mesh = nullptr;
        std::uint64_t generation = 0;
        MeshBatch batch;
    };

    // Most recently used first.
    std::list<Entry> entries;
    std::list<EdgeEntry> edgeEntries;
    std::uint64_t generation = 1;
    std::uint64_t cutFaceGeneration = 0;
    std::uint64_t outlinesGeneration = 0;
    MeshBatch cutFaceBatch;
    MeshBatch outlinesBatch;
    std::size_t rebuildCount = 0;
};
