#pragma once
// The card's input of the interior colours: every triangle of the surfaces
// twice, once per side with that side's colours, in a vertex and an index
// buffer cut into clusters (pmvc_clusters.h) that the cube views skip when
// they cannot see them. The buffers are shared with the worker contexts of
// the card (pmvc_workers.h). A plain record: build makes OpenGL calls with
// the view's context current; nothing else does, and the names are kept
// over builds (never deleted: the record may outlive the context).

#include <vector>

#include "browsing/interior/pmvc_clusters.h"
#include "browsing/surface.h"
#include "util/vector.h"

struct PmvcCardInput {
    static constexpr int DefaultGridSide = 16;

    // Buffer names (GLuint), 0 until the first build, then kept: the vertex
    // buffer holds each cluster's own vertices with that side's colours,
    // three floats of position and three of colour.
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    // Index ranges of the buffer, front copies first; see pmvc_clusters.h.
    std::vector<PmvcCluster> clusters;
    // Number of indices of the whole buffer.
    unsigned indexCount = 0;
    // Side g of the g x g x g grid that build groups the triangles in.
    int gridSide = DefaultGridSide;

    // The buffers and clusters of every surface's whole mesh (hidden and
    // hole surfaces alike), positions less origin, then a flush so that the
    // worker contexts see the new contents.
    void build(const std::vector<Surface>& surfaces, const Tamb::Vec3d& origin);
};
