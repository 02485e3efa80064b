#pragma once
// The input of the interior colours on the graphics card: every triangle of
// the scene's surfaces twice, once per side with that side's colours, and the
// near and far planes of the cube views around a point. The triangles are
// held twice over: as one display list (the plain way, kept for comparison)
// and as a vertex and an index buffer cut into clusters (pmvc_clusters.h)
// that the cube views skip when they cannot see them. The buffers are shared
// with the worker contexts of Pmvc. A plain record; only build makes OpenGL
// calls, with the view's context current.

#include <vector>

#include "browsing/pmvc_clusters.h"

class Scene;

struct PmvcScene {
    // The list name (a GLuint); 0 until the first build, then kept.
    unsigned int displayList = 0;
    // True until the first build; nothing reads it.
    bool dirty = true;
    double zNear = 0.0;
    double zFar = 0.0;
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

    // Compiles the list and fills the buffers from every surface's whole mesh
    // (hidden and hole surfaces alike) and sets the planes: zFar is the
    // diagonal of the scene's box, zNear 0.01 x the shortest edge of non-zero length, never below
    // ZNearFloor x zFar (a near plane near 0 leaves every depth at 1: no
    // surface seen, no colour). A scene without an edge or without a finite
    // box keeps placeholder planes (ZNearFloor, 1); nothing is drawn then.
    void build(const Scene& scene);

    static constexpr double ZNearFloor = 1e-4;
    static constexpr int DefaultGridSide = 16;
};
