#pragma once
// Mesh2: the displayed cut face. A point of the cut outline has one vertex
// copy per side; each face records the region it belongs to. Pieces take the
// record over unchanged.
//
// Vertices, edges and faces are addressed by index in creation order. Normals
// are not part of the traits: users request "v:normals" and "f:normals".
// Remove all elements with clear(), never clean(): clean() keeps the property
// storage, so old item data leaks into new elements.

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "modeling/mesh_points.h"
#include "util/vector.h"

struct Mesh2Traits : public OpenMesh::DefaultTraits {
    using Point = MeshPoint;
    using Normal = MeshPoint;

    VertexTraits {
        // 1 for a copy of an outline point, 0 for an interior point.
        int onBoundary = 0;
        // RGB shown at this vertex.
        Tamb::Vec3d color{0.0, 0.0, 0.0};
    };

    EdgeTraits {
        // 1 when the edge has a face on one side only.
        int boundary = 0;
    };

    FaceTraits {
        // The closed Surface on whose back side the face lies; -1 when that
        // surface is a hole (the face belongs to none), 0 when none was found.
        int region = 0;
    };
};

// The special members are compiled once in the library (mesh2.cpp), not in
// every user. OpenMesh's meshes have no move operations, so moves copy.
class Mesh2 : public OpenMesh::TriMesh_ArrayKernelT<Mesh2Traits> {
  public:
    Mesh2();
    Mesh2(const Mesh2& other);
    Mesh2& operator=(const Mesh2& other);
    ~Mesh2();
};
