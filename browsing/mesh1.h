#pragma once
// Mesh1: the triangulation of a cut face in the cut's 2D coordinates. The
// points of the cut outline carry what the cut face needs to build its two
// sides: colours, the outline's 2D normals and 3D offsets, and the indices of
// their copies in the displayed cut face (Mesh2).
//
// Points are 3D (uv holds the 2D cut coordinates). Vertices, edges and faces
// are addressed by index in creation order; index fields hold such indices
// (-1: none). Normals are not part of the traits: users request "v:normals"
// and "f:normals". Remove all elements with clear(), never clean(): clean()
// keeps the property storage, so old item data leaks into new elements.

#include <vector>

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "modeling/mesh_points.h"
#include "util/vector.h"

struct Mesh1Traits : public OpenMesh::DefaultTraits {
    using Point = MeshPoint;
    using Normal = MeshPoint;

    VertexTraits {
        // 0: added inside the cut face; 1: on the cut outline of a one-sided
        // surface, or where the cut crosses a border edge of a two-sided one;
        // 2: any other outline point of a two-sided surface.
        int kind = 0;
        // Cut coordinates.
        Tamb::Vec2d uv{0.0, 0.0};
        // Kind 2 only: 2D normals of the outline edges ending here.
        std::vector<Tamb::Vec2d> normals;
        // Kind 2 only: unit directions from here along those edges.
        std::vector<Tamb::Vec2d> directions;
        // Kind 2 only: 1 when the front side takes more than a half-plane here.
        int wideFront = 0;
        // RGB of the surface's front and back sides at this point.
        Tamb::Vec3d frontColor{0.0, 0.0, 0.0};
        Tamb::Vec3d backColor{0.0, 0.0, 0.0};
        // Vertex of the front copy in the Mesh2.
        int frontCopy = -1;
        // Kind 2 only: vertex of the back copy in the Mesh2.
        int backCopy = -1;
        // Kind 2 only: Surface whose outline passes here.
        int surface = -1;
        // Kind 2 only: 3D normal offsets of the outline edges ending here.
        std::vector<Tamb::Vec3d> offsets;
    };

    EdgeTraits {
        // 0 ordinary; 1 on a one-sided surface's cut outline; 2 on a
        // two-sided surface's cut outline.
        int kind = 0;
        // Unit normal in cut coordinates, towards the surface's front side.
        Tamb::Vec2d normal{0.0, 0.0};
        // Surface the outline edge comes from.
        int surface = -1;
        // 3D offset that orients normal.
        Tamb::Vec3d offset{0.0, 0.0, 0.0};
    };

    FaceTraits {
        // Mean of the three corners' uv.
        Tamb::Vec2d centroid{0.0, 0.0};
        // Face made from this one in the Mesh2.
        int cutFaceIndex = -1;
    };
};

// The special members are compiled once in the library (mesh1.cpp), not in
// every user. OpenMesh's meshes have no move operations, so moves copy.
class Mesh1 : public OpenMesh::TriMesh_ArrayKernelT<Mesh1Traits> {
  public:
    Mesh1();
    Mesh1(const Mesh1& other);
    Mesh1& operator=(const Mesh1& other);
    ~Mesh1();
};
