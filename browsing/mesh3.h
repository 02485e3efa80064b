#pragma once
// Mesh3: a plain two-colour surface (a surface clipped by the cut, the
// surface of a piece, an imported mesh file). The front colour shows on the
// side the normals point to, the back colour on the other.
//
// Vertices, edges and faces are addressed by index in creation order. Normals
// are not part of the traits: users request "v:normals" and "f:normals".
// Remove all elements with clear(), never clean(): clean() keeps the property
// storage, so old item data leaks into new elements.

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "modeling/mesh_points.h"
#include "util/vector.h"

struct Mesh3Traits : public OpenMesh::DefaultTraits {
    using Point = MeshPoint;
    using Normal = MeshPoint;

    VertexTraits {
        // RGB, components 0 to 1.
        Tamb::Vec3d frontColor{0.0, 0.0, 0.0};
        Tamb::Vec3d backColor{0.0, 0.0, 0.0};
        // Working value of the silhouette extraction.
        double silhouetteValue = 0.0;
    };

    EdgeTraits {
        // Where the silhouette crosses the edge.
        Tamb::Vec3d silhouettePoint{0.0, 0.0, 0.0};
        // The silhouette values at its ends have opposite signs.
        bool crossesSilhouette = false;
    };
    // Faces carry no data.
};

// The special members are compiled once in the library (mesh3.cpp), not in
// every user. OpenMesh's meshes have no move operations, so moves copy.
class Mesh3 : public OpenMesh::TriMesh_ArrayKernelT<Mesh3Traits> {
  public:
    Mesh3();
    Mesh3(const Mesh3& other);
    Mesh3& operator=(const Mesh3& other);
    ~Mesh3();
};
