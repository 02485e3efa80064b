#pragma once
// The input and output of one cut-face triangulation, rebuilt at every cut
// (the member tri of the CutContext). Points are in cut coordinates, x and y
// interleaved; indices are zero-based point indices. Every output point index
// is also the index of its cutMesh vertex.

#include <vector>

// The surface face that produced an input segment.
struct SegmentSource {
    int surface = -1; // index into Scene::surfaces
    int face = -1;    // face index in that surface's mesh
};

struct CutTriangulation {
    // Per input segment, parallel to inSegmentMarkers.
    std::vector<SegmentSource> segmentSources;
    // The uv of every cutMesh vertex in index order, then (wedge) the 50 axis points.
    std::vector<double> inPoints;
    // Two point indices per segment.
    std::vector<int> inSegments;
    // 1, 2, 3, ...: segment index + 1.
    std::vector<int> inSegmentMarkers;
    // cutMesh vertices when the input was collected; the axis points follow.
    int cutVertexCount = 0;
    int segmentCount = 0;

    // The input points first, in input order, then the new points.
    std::vector<double> outPoints;
    // Per output point: 0, or the marker of the input segment it lies on.
    std::vector<int> outPointMarkers;
    // Three output point indices per triangle, counter-clockwise in (u, v).
    std::vector<int> outTriangles;
    // Two output point indices per piece of an input segment.
    std::vector<int> outSegments;
    // Per output segment: the marker of the input segment it is part of.
    std::vector<int> outSegmentMarkers;
};
