#pragma once
// Mesh4: the level-set mesh of a layer or a grain, swept from the profiles.
// One scalar per vertex; the part where it is at least 0 becomes the layer's
// Mesh0. Vertices, edges and faces are addressed by index in creation order;
// the twin fields hold such indices (-1: none).
//
// Normals are not part of the traits: the builders request "v:normals" and
// "f:normals". Remove all elements with clear(), never clean(): clean() keeps
// the property storage, so old item data leaks into the next elements.

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "modeling/mesh_points.h"

struct Mesh4Traits : public OpenMesh::DefaultTraits {
    using Point = MeshPoint;
    using Normal = MeshPoint;

    VertexTraits {
        // Level-set value; the vertex is on the surface where it is >= 0.
        double value = 100.0;
        // Vertex at the same place on the other side of a seam.
        int twin = -1;
        // 0 ordinary; the wedge sweep tags its bottom apex 1, its top apex 2.
        int tag = 0;
    };

    EdgeTraits {
        // The values at the two ends have opposite signs.
        bool crossesZero = false;
        // Where on the edge the value crosses 0.
        double t = 0.0;
        // Edge at the same place on the other side of a seam.
        int twin = -1;
    };
};

class Mesh4 : public OpenMesh::TriMesh_ArrayKernelT<Mesh4Traits> {
public:
    // Vertices per ring of the sweep.
    int ringSize = 0;
    // Number of rings minus one (vertical profile points minus one).
    int ringCount = 0;
    // The bottom (top) of the sweep is closed by a single apex vertex.
    bool apexBottom = false;
    bool apexTop = false;
};
