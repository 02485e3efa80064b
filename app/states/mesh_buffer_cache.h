#pragma once
// GL buffer objects that keep a surface's drawing between frames: the vertex
// records and index lists of mesh_arrays.h, and the constraint markers of
// marker_spheres.h. An entry is keyed by the mesh's address and its display
// revision (util/display_revision.h) and rebuilt only when the revision (or
// the requested alpha of the colours) differs from the one it was built for.
//
// At most MaxEntries meshes are kept; the one used longest ago makes room.
// Buffer names belong to the context that was current when they were made:
// release() runs before that context goes (OpenGL shut-down); the destructor
// makes no GL call and only forgets the names.
//
// No OpenGL header here (it is included by Core); the GL work is in the .cpp.

#include <cstddef>
#include <cstdint>
#include <list>

#include "app/states/marker_spheres.h"
#include "app/states/mesh_arrays.h"
#include "modeling/mesh0.h"

struct MeshBuffers {
    const void* mesh = nullptr;
    std::uint64_t revision = 0;
    float alpha = 1.0f;
    // GL buffer names: vertex records, and the three index lists one after the other.
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    std::size_t twoSidedFirst = 0, twoSidedCount = 0;
    std::size_t loopFirst = 0, loopCount = 0;
    std::size_t edgesFirst = 0, edgesCount = 0;
    // The markers, built on first use for the revision markersRevision.
    std::uint64_t markersRevision = 0;
    unsigned markerVertexBuffer = 0;
    unsigned markerIndexBuffer = 0;
    std::size_t markerIndexCount = 0;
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
    // The same entry with its constraint markers current.
    const MeshBuffers& markers(const Mesh0& mesh);

    // Deletes every buffer object; the context they were made in is current.
    void release();
    // Forgets every name without GL calls (the context is gone).
    void forget() { entries.clear(); }
    std::size_t size() const { return entries.size(); }
    // Rebuilds since start, for tests of the change rule.
    std::size_t rebuilds() const { return rebuildCount; }

  private:
    MeshBuffers& entry_for(const void* mesh);
    void upload(MeshBuffers& entry, const MeshArrays& arrays);

    // Most recently used first.
    std::list<MeshBuffers> entries;
    std::size_t rebuildCount = 0;
};
