#pragma once
// Mesh0: a coloured layer surface, grain template or grain copy, and the
// surface type of the browsing scene. Front and back colours with their
// constraint flags, blur widths, seam links, grain marks per face, a few flags
// of the whole surface, its box and the averaging operator of the diffusion.
//
// Vertices, edges and faces are addressed by index in creation order; twin
// fields hold such indices (-1: none). Normals are not part of the traits:
// builders request "v:normals" and "f:normals". Remove all elements with
// clear(), never clean(): clean() lets old item data leak into new elements.
//
// Ownership: the mesh owns its operator; copies never share one. Copying needs
// the CHOLMOD block running when an operator is held. OpenMesh's meshes have no
// move operations, so a move copies the connectivity but steals the operator.

#include <vector>

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "modeling/bounding_box.h"
#include "modeling/diffusion_solver.h"
#include "modeling/mesh_points.h"
#include "util/display_revision.h"
#include "util/sparse_matrix.h"
#include "util/vector.h"

struct Mesh0Traits : public OpenMesh::DefaultTraits {
    using Point = MeshPoint;
    using Normal = MeshPoint;

    VertexTraits {
        // On an open border (set by update_boundary).
        bool boundary = false;
        // RGB, components 0 to 1.
        Tamb::Vec3d frontColor{1.0, 1.0, 1.0};
        // Painted constraint of the front colour; in Step 6 of the blur.
        bool frontFixed = false;
        Tamb::Vec3d backColor{1.0, 1.0, 1.0};
        bool backFixed = false;
        double blur = 0.0;
        // Signed distance to the current cut.
        double cutDistance = 0.0;
        // Working value of the silhouette extraction.
        double silhouetteValue = 0.0;
        // Vertex at the same place on the other side of a seam.
        int twin = -1;
        // Copied from the Mesh4 vertex this one came from.
        int tag = 0;
    };

    EdgeTraits {
        // A face on one side only (set by update_boundary).
        bool boundary = false;
        // The cut distances at its ends have opposite signs.
        bool crossesCut = false;
        // Where on the edge the cut passes.
        double cutT = 0.0;
        // Cut-face vertex made on this edge.
        int cutVertex = -1;
        // Spare working fields of the record: no code reads them; copies
        // keep them.
        int auxIndex = 0;
        std::vector<int> auxListA;
        std::vector<int> auxListB;
        // Where the silhouette crosses the edge.
        Tamb::Vec3d silhouettePoint{0.0, 0.0, 0.0};
        // The silhouette values at its ends have opposite signs.
        bool crossesSilhouette = false;
        int auxMark = -1;
    };

    FaceTraits {
        // Grains are placed on this face.
        bool grainMark = false;
    };
};

class Mesh0 : public OpenMesh::TriMesh_ArrayKernelT<Mesh0Traits> {
public:
    using Base = OpenMesh::TriMesh_ArrayKernelT<Mesh0Traits>;

    Mesh0() = default;
    // Copies the mesh (connectivity, points, requested normals, item data),
    // the flags, bbox and a deep copy of the operator.
    Mesh0(const Mesh0& other) = default;
    // Safe on self-assignment: the operator is copied before the own is freed.
    Mesh0& operator=(const Mesh0& other);
    // The mesh part is copied (OpenMesh has no move); the operator is taken
    // over and other is left without one.
    Mesh0(Mesh0&& other) noexcept;
    Mesh0& operator=(Mesh0&& other) noexcept;
    // Frees the operator, then the mesh.
    ~Mesh0() = default;

    // Recomputes bbox, the boundary flags of vertices and edges, and closed.
    // Ends of face-less halfedges are boundary, except seam vertices (twin set)
    // and apex vertices (tag set); seam edges stay boundary edges.
    void update_boundary();

    // Takes over everything of other (connectivity, item data, flags, bbox and
    // a copy of the operator) but keeps the own points, vertex normals and
    // face normals. bbox is other's, not recomputed. When the vertex or face
    // counts differ, prints one line, leaves this mesh as it was and returns false.
    bool assign_keep_geometry(const Mesh0& other);
    static Mesh0 from_level_set(class Mesh4& source); // See modeling/level_set_clipping.h.

    // Colour and blur diffusion (modeling/diffusion.cpp). The operator is
    // L = A^T A, A the averaging matrix over each vertex's ring and its seam
    // twin's ring. The solves build it first when it is missing or its size is
    // not the vertex count. A connected part without constraint gets the
    // no-constraint default (white, blur 0), as does any non-finite value.
    void build_average_operator();
    // frontColor from the frontFixed vertices (copied to backColor when
    // one-sided); when two-sided, backColor from backFixed and the rim averaged.
    void diffuse_colors();
    // blur from the frontFixed vertices, not clamped; sets hasBlur.
    void diffuse_blur();

    // Front and back are painted separately.
    bool isTwoSided = false;
    // The surface bounds a hole (hidden in browsing).
    bool isHole = false;
    // No open border (set by update_boundary).
    bool closed = false;
    // The outermost surface of the scene (set in browsing).
    bool isOutermost = false;
    // The surface carries blur widths.
    bool hasBlur = false;
    BoundingBox bbox;
    // Averaging operator of the diffusion; holds no matrix when there is none.
    Tamb::SparseMatrix averageOperator;
    // Kept analysis of the diffusion system; copies start without one.
    DiffusionSolver diffusionSolver;
    // Writers of drawn data. The display keeps GL buffers of a mesh for as
    // long as displayRevision stands, so every change of what it draws from
    // (points, normals, connectivity, colours, constraint flags, blur, grain
    // marks, boundary flags, isTwoSided, isHole) goes through a member that
    // bumps it: these, assignment, update_boundary and the solves. Records
    // are read through data(); drawn fields are written through edit(), and
    // points only through set_point() (point() gives no writable point).
    // edit() bumps when called: take the record where it is written.
    VertexData& edit(VertexHandle v) {
        displayRevision.bump();
        return data(v);
    }
    FaceData& edit(FaceHandle f) {
        displayRevision.bump();
        return data(f);
    }
    const Point& point(VertexHandle v) const { return Base::point(v); }
    void set_point(VertexHandle v, const Point& p) {
        displayRevision.bump();
        Base::set_point(v, p);
    }
    void set_two_sided(bool twoSided) {
        displayRevision.bump();
        isTwoSided = twoSided;
    }
    void set_hole(bool hole) {
        displayRevision.bump();
        isHole = hole;
    }
    void update_normals() {
        displayRevision.bump();
        Base::update_normals();
    }
    void update_face_normals() {
        displayRevision.bump();
        Base::update_face_normals();
    }
    void update_vertex_normals() {
        displayRevision.bump();
        Base::update_vertex_normals();
    }
    auto add_vertex(const Point& p) {
        displayRevision.bump();
        return Base::add_vertex(p);
    }
    template <typename... Args> auto add_face(const Args&... args) {
        displayRevision.bump();
        return Base::add_face(args...);
    }
    template <typename... Args> void delete_vertex(const Args&... args) {
        displayRevision.bump();
        Base::delete_vertex(args...);
    }
    template <typename... Args> void delete_face(const Args&... args) {
        displayRevision.bump();
        Base::delete_face(args...);
    }
    template <typename... Args> void garbage_collection(const Args&... args) {
        displayRevision.bump();
        Base::garbage_collection(args...);
    }
    void clear() {
        displayRevision.bump();
        Base::clear();
    }

    // Names the drawn state for the display's kept GL buffers (see the
    // writers above).
    Tamb::DisplayRevision displayRevision;

  private:
    // The per-mesh flags and box (not the operator, not the solver).
    void copy_mesh_fields(const Mesh0& other);
};
