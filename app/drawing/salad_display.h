#pragma once
// The drawing of Salad mode's pieces from GL buffer objects kept between
// frames: a drag only moves placements, so a frame of many large pieces
// gathers and uploads nothing. The buffers of a mesh are valid for one
// revision of the salad's list (SaladScene::revision); a new revision
// gathers and uploads again.
//
// The corner orders are those of the indexed arrays (mesh_arrays.h): faces
// of a surface two-sided (front colour on the normals' side, back colour on
// the other, alpha 1; the loop-order triangles of all faces first, then the
// reverse-order ones), faces of a cut face one-sided in loop order (vertex
// colour, alpha 1), edges as draw_mesh_edges (current colour,
// filled-polygon offset off). The points are kept relative
// to an origin near them and drawn under the caller's modelView (the piece's
// placement included) moved there (relative_drawing.h).
// Buffer names belong to the context that was current when they were made:
// release() runs before that context goes (OpenGL shut-down); the destructor
// makes no GL call. No OpenGL header here.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "browsing/mesh2.h"
#include "browsing/mesh3.h"
#include "util/matrix.h"
#include "util/vector.h"

// The vertex records of mesh_arrays.h in one buffer; the faces (the twoSided
// triangles of a surface, fronts then backs, or the loop list of a cut face)
// and then the edges in one index buffer.
struct PieceMeshBuffers {
    // What the records' points are relative to, in the piece's frame.
    Tamb::Vec3d origin{0.0, 0.0, 0.0};
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    std::size_t faceCount = 0;
    std::size_t edgeCount = 0;
    // Vertex records in the buffer: every index is below it.
    std::size_t recordCount = 0;
};

class SaladDisplayCache {
  public:
    SaladDisplayCache() = default;
    SaladDisplayCache(const SaladDisplayCache&) = delete;
    SaladDisplayCache& operator=(const SaladDisplayCache&) = delete;
    ~SaladDisplayCache() = default;

    const PieceMeshBuffers& surface(const Mesh3& mesh, std::uint64_t revision);
    const PieceMeshBuffers& cut_face(const Mesh2& mesh, std::uint64_t revision);
    // Gatherings since construction, for tests of the keeping rule.
    std::size_t gathered() const { return gatherCount; }
    std::size_t size() const { return entries.size(); }

    // Deletes every buffer object; the context they were made in is current.
    void release();

  private:
    // Deletes everything when revision is not the one kept.
    void follow(std::uint64_t revision);

    std::uint64_t kept = 0;
    bool any = false;
    std::unordered_map<const void*, PieceMeshBuffers> entries;
    std::size_t gatherCount = 0;
};

// Faces with their normals and colours, and edges in the current colour.
void draw_piece_faces(const Tamb::Matrix4& modelView, const PieceMeshBuffers& buffers);
void draw_piece_edges(const Tamb::Matrix4& modelView, const PieceMeshBuffers& buffers);
