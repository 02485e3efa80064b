#pragma once
// Clusters of the interior-colour scene: the triangles of one cell of a
// g x g x g grid over the scene, one side's copy at a time (the own winding
// with the front colours, or the reversed winding with the back colours),
// each a contiguous range of the index buffer. Per sample point a cluster
// is skipped when all its triangles face away from the point, and per cube
// face when it lies wholly outside that face's 90-degree view or beyond the
// far plane. Both tests are conservative: a skipped cluster is one the
// rasterizer would not have drawn a pixel of, so the colours do not change.
//
// Pure CPU code, no OpenGL.

#include <array>
#include <vector>

#include "util/vector.h"

struct PmvcCluster {
    // Bounding sphere of the cluster's vertices.
    Tamb::Vec3d center;
    double radius = 0.0;
    // Normal cone of this copy's triangles: every unit normal lies within
    // spread radians of axis (unit). spread >= pi / 2 and above means the
    // cone gives no facing information.
    Tamb::Vec3d axis;
    double spread = 3.141592653589793;
    // Index range: first index and number of indices (3 per triangle).
    unsigned first = 0;
    unsigned count = 0;
};

// The vertices and triangles the clusters are made of: the positions as the
// graphics card sees them (single precision), and per triangle three indices
// into them in the triangle's own winding.
struct PmvcClusterInput {
    std::vector<Tamb::Vec3f> points;
    std::vector<std::array<unsigned, 3>> triangles;
};

// The buffers and the clusters made from the input. Every cluster has a
// block of vertices of its own, so that the indices of any run of clusters
// span a compact range of the vertex buffer (the card shades the whole index
// range a draw spans). Front copies (own winding) come first, then back
// copies (reversed winding), each side in grid-cell order; buffer vertex i is
// input point sources[i], coloured with the front colours for i < backStart
// and with the back colours from backStart on.
struct PmvcClusterSet {
    std::vector<unsigned> sources;
    unsigned backStart = 0;
    std::vector<unsigned> indices;
    std::vector<PmvcCluster> clusters;
};

PmvcClusterSet group_pmvc_clusters(const PmvcClusterInput& input, int gridSide);

// False only when no triangle of the cluster can face the eye (every one is
// seen from behind by a margin, so culling would remove it anyway). An eye
// inside the bounding sphere, a cone of spread >= pi / 2 or non-finite data
// always give true.
bool pmvc_may_face(const PmvcCluster& cluster, const Tamb::Vec3d& eye);

// The cube views around a point: view direction m of 0..5 is +x, -y, -x, +y,
// +z, -z. False only when the cluster's sphere lies wholly outside the
// 90-degree square view along direction m from eye, or wholly nearer than
// zNear, or wholly beyond zFar (each by a margin).
bool pmvc_may_show_in_face(const PmvcCluster& cluster, const Tamb::Vec3d& eye, int m, double zNear,
                           double zFar);
