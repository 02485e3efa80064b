#pragma once
// Browsing mode's frame as it was drawn before the noise-free program and the
// kept buffers of the clipped surfaces: always the noise program (whose noise
// a software renderer computes even when it is switched off), the clipped
// surfaces, the opposite uncut surfaces and the cut face handed to OpenGL as
// client arrays on every frame, each face's two triangles one after the
// other. For the picture comparison and the before/after benchmark.

#include <map>
#include <utility>

#include "app/drawing/mesh_arrays.h"
#include "app/drawing/mesh_batch.h"

class StateBrowse;

namespace browse_before {

// The client arrays the old frame drew from, gathered on first use: the
// scene may not change while a Frames lives.
class Frames {
  public:
    // What StateBrowse::draw draws for Core's scene, strokes and the
    // freeform fan aside.
    void draw(const StateBrowse& mode);

  private:
    void draw_uncut(const StateBrowse& mode, bool program);
    void draw_cut(const StateBrowse& mode, bool program);
    const MeshArrays& two_sided(const void* mesh, bool opposite);

    std::map<std::pair<const void*, bool>, MeshArrays> arrays;
    std::map<const void*, MeshBatch> edges;
    MeshBatch cutFace;
    MeshBatch outlines;
    bool cutFaceGathered = false;
};

} // namespace browse_before
