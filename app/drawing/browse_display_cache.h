#pragma once
// Browsing mode's kept GL buffers of a cut scene, so that a frame neither
// gathers nor hands over any vertex data. No OpenGL header here (it is
// included by Core); the GL calls are in the .cpp.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "app/drawing/mesh_arrays.h"
#include "browsing/mesh2.h"
#include "browsing/mesh3.h"
#include "modeling/mesh0.h"
#include "util/matrix.h"

struct Surface;

// GL buffers of one drawing kept between frames: vertex records
// (mesh_arrays.h) and one index list, triangles [0, faceCount) followed by
// line pairs [faceCount, faceCount + lineCount), the records' points relative
// to origin (relative_drawing.h).
struct BrowseBuffers {
    Tamb::Vec3d origin{0.0, 0.0, 0.0};
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    std::size_t recordCount = 0;
    std::size_t faceCount = 0;
    std::size_t lineCount = 0;
};
// The triangles with colours, normals and texture coordinate 0 = the
// position, under modelView moved to the buffers' origin.
void draw_browse_faces(const Tamb::Matrix4& modelView, const BrowseBuffers& buffers);
// The line pairs, points only (the current colour), filled-polygon offset as
// it is.
void draw_browse_lines(const Tamb::Matrix4& modelView, const BrowseBuffers& buffers);

// The mode's kept buffers of the surfaces and of the cut face:
// - two_sided: the mesh's twoSided triangles with the front triangle of every
//   face first and then the back ones (each side then reads only its own half
//   of the records, which the renderer's vertex cache rewards; of a face's two
//   triangles the culling keeps one, so the order between them does not show),
//   and its edges as lines (gather_edges);
// - cut_face: the shown faces' loop corners with (vertex colour, 1) and the
//   vertex normal, and their closed outlines as lines (gather_cut_face,
//   gather_cut_face_outlines).
// A Mesh0's entry follows its display revision; the clipped meshes and the
// cut face have none, so the mode calls changed() whenever a cut, a load, an
// entry or a visibility change may have altered them. Buffer names belong to
// the context current when they were made: release() runs before it goes;
// the destructor makes no GL call.
class BrowseDisplayCache {
  public:
    static constexpr std::size_t MaxEntries = 32;

    BrowseDisplayCache() = default;
    BrowseDisplayCache(const BrowseDisplayCache&) = delete;
    BrowseDisplayCache& operator=(const BrowseDisplayCache&) = delete;
    ~BrowseDisplayCache() = default;

    const BrowseBuffers& two_sided(const Mesh0& mesh, bool opposite);
    const BrowseBuffers& two_sided(const Mesh3& mesh, bool opposite);
    const BrowseBuffers& cut_face(const Mesh2& cutFace, const std::vector<Surface>& surfaces);

    // The clipped meshes, the cut face or the surfaces' visibility may differ.
    void changed();
    // Deletes every buffer; the context they were made in is current.
    void release();
    std::size_t size() const { return entries.size(); }
    std::size_t rebuilds() const { return rebuildCount; }

  private:
    enum class Kind { Mesh0, Clipped, CutFace };
    struct Entry {
        const void* mesh = nullptr;
        Kind kind = Kind::Mesh0;
        // A Mesh0's display revision, or the generation the rest was gathered in.
        std::uint64_t revision = 0;
        bool opposite = false;
        BrowseBuffers buffers;
    };
    // The entry of (mesh, kind, opposite) with its revision; fresh when its
    // buffers must be (re)filled.
    Entry& entry_for(const void* mesh, Kind kind, std::uint64_t revision, bool opposite, bool& fresh);
    void fill(Entry& entry, const MeshArrays& arrays, const std::vector<std::uint32_t>& faces,
              const std::vector<std::uint32_t>& lines);

    // Most recently used first.
    std::list<Entry> entries;
    std::uint64_t generation = 1;
    std::size_t rebuildCount = 0;
};
