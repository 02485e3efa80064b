#pragma once
// GL buffer objects that keep a surface's drawing between frames: the vertex
// records and index lists of mesh_arrays.h, and the constraint markers of
// marker_spheres.h. An entry is keyed by the mesh's address and its display
// revision (util/display_revision.h) and rebuilt only when the revision (or
// the requested alpha of the colours) differs from the one it was built for.
//
// Points are kept relative to an origin near them (relative_drawing.h): the
// entry's origin for its records, boxes and corners, markerOrigin for the
// markers. At most MaxEntries meshes are kept; the one used longest ago makes room.
// A list of many meshes drawn alike (the placed grains) is kept apart, as one
// entry for the whole list (group), keyed by the list's address and the
// (address, revision) of every mesh in it: thousands of meshes would
// otherwise push each other out every frame.
// Buffer names belong to the context that was current when they were made:
// release() runs before that context goes (OpenGL shut-down); the destructor
// makes no GL call and only forgets the names.
//
// No OpenGL header here (it is included by Core); the GL work is in the .cpp.

#include <cstddef>
#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "app/drawing/marker_spheres.h"
#include "app/drawing/mesh_arrays.h"
#include "app/drawing/mesh_programs.h"
#include "app/drawing/screen_ranges.h"
#include "modeling/mesh0.h"

struct MeshBuffers {
    const void* mesh = nullptr;
    std::uint64_t revision = 0;
    float alpha = 1.0f;
    // What the records' points (and every box below but the markers') are
    // relative to, in the meshes' frame.
    Tamb::Vec3d origin{0.0, 0.0, 0.0};
    // GL buffer names: vertex records, and the three index lists one after the other.
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    std::size_t twoSidedFirst = 0, twoSidedCount = 0;
    std::size_t loopFirst = 0, loopCount = 0;
    std::size_t edgesFirst = 0, edgesCount = 0;
    // Vertex records in the buffer (twice the mesh's vertices).
    std::size_t recordCount = 0;
    // Consecutive ranges of the two-sided and edge lists with their boxes,
    // for drawing only what can meet a rectangle of the window.
    std::vector<RangeBox> twoSidedBoxes;
    std::vector<RangeBox> edgesBoxes;
    // The points of the loop list's corners, three floats each, in a buffer
    // and a buffer texture over it, for shaders that fetch a face's corners;
    // 0 when the context has no such textures.
    unsigned cornerBuffer = 0;
    unsigned cornerTexture = 0;
    // Whether every mesh drawn from the loop list is closed (no boundary
    // edge), with the box of each: a closed mesh seen from outside its box
    // hides its back faces.
    bool closed = false;
    std::vector<RangeBox> closedBoxes;
    // The markers, built on first use for the revision markersRevision,
    // relative to markerOrigin.
    std::uint64_t markersRevision = 0;
    Tamb::Vec3d markerOrigin{0.0, 0.0, 0.0};
    unsigned markerVertexBuffer = 0;
    unsigned markerIndexBuffer = 0;
    std::size_t markerIndexCount = 0;
    // One range per marker.
    std::vector<RangeBox> markerBoxes;
    // One record per marker (centre, RGB colour), on the CPU side for
    // choosing how each marker is drawn, and in a buffer.
    std::vector<float> markerPoints;
    unsigned markerPointBuffer = 0;
};

class MeshBufferCache {
  public:
    static constexpr std::size_t MaxEntries = 32;

    MeshBufferCache() = default;
    MeshBufferCache(const MeshBufferCache&) = delete;
    MeshBufferCache& operator=(const MeshBufferCache&) = delete;
    ~MeshBufferCache() = default;

    // The buffers of the mesh as it is now; the colours carry the given alpha
    // (any alpha serves when only points, normals or edges are drawn).
    const MeshBuffers& surface(const Mesh0& mesh, double alpha, bool alphaMatters);
    // One entry for all meshes of the list: their records and index lists one
    // after the other, rebuilt when any mesh of the list changes, comes or
    // goes. The colours carry alpha 1.
    const MeshBuffers& group(const std::vector<Mesh0>& meshes);
    // For meshes held elsewhere (list names the holder, e.g. the scene's
    // surfaces) drawn one-sided: only the front records, with colours of the
    // given alpha, and the loop list (twoSided and edges stay empty). Written
    // to the buffers mesh by mesh, with no copy of the whole on the CPU side,
    // and the list's previous buffers go first: a variation's thousands of
    // grains take memory enough.
    const MeshBuffers& front_group(const void* list, const std::vector<const Mesh0*>& meshes, double alpha);
    // The same entry with its constraint markers current.
    const MeshBuffers& markers(const Mesh0& mesh);
    // When the kept records are those of revision `from` and since then only
    // the colours and constraint flags of `vertices` changed: rewrites just
    // their records and takes the mesh's revision. False (nothing done) when
    // the kept entry is of another revision or size; the next draw rebuilds.
    bool patch_vertices(const Mesh0& mesh, std::uint64_t from, const std::vector<int>& vertices);

    // The display's shader programs, kept with the buffers they draw.
    MeshPrograms& programs() { return programs_; }

    // Deletes every buffer object and program; the context they were made in
    // is current.
    void release();
    // Forgets every name without GL calls (the context is gone).
    void forget() {
        entries.clear();
        groups.clear();
        programs_.forget();
    }
    std::size_t size() const { return entries.size(); }
    // Rebuilds since start, for tests of the change rule.
    std::size_t rebuilds() const { return rebuildCount; }
    std::size_t patches() const { return patchCount; }

  private:
    MeshBuffers& entry_for(const void* mesh);
    void upload(MeshBuffers& entry, const MeshArrays& arrays);
    static void note_closed(MeshBuffers& entry, const std::vector<const Mesh0*>& meshes);
    static Tamb::Vec3d group_origin(const std::vector<const Mesh0*>& meshes);
    static void upload_corners(MeshBuffers& entry, const MeshArrays& arrays);

    struct GroupEntry {
        std::vector<std::pair<const void*, std::uint64_t>> key;
        MeshBuffers buffers;
    };
    static constexpr std::size_t MaxGroups = 4;
    GroupEntry& group_for(const void* list);

    // Most recently used first.
    std::list<MeshBuffers> entries;
    std::list<GroupEntry> groups;
    MeshPrograms programs_;
    std::size_t rebuildCount = 0;
    std::size_t patchCount = 0;
};
