/*
 * Implements Mesh0's copy and move assignment, the boundary update and an assignment that keeps
 * the own geometry. Both assignments copy the OpenMesh part through the base class, then the flags
 * and box through copy_mesh_fields, then deal with the operator and bump displayRevision.
 * update_boundary has to run again after connectivity changes. assign_keep_geometry uses copy
 * assignment, then puts back the saved points and normals by index.
 */
#include "modeling/mesh0.h"

#include <iostream>
#include <utility>

void Mesh0::copy_mesh_fields(const Mesh0& other) {
    isTwoSided = other.isTwoSided;
    isHole = other.isHole;
    closed = other.closed;
    isOutermost = other.isOutermost;
    hasBlur = other.hasBlur;
    bbox = other.bbox;
}

// diffusionSolver is not assigned, so this mesh keeps its own; displayRevision is bumped, not
// copied from other.
Mesh0& Mesh0::operator=(const Mesh0& other) {
    if (this == &other) return *this;
    // Copy first: a failing copy leaves the own operator in place.
    Tamb::SparseMatrix op(other.averageOperator);
    Base::operator=(other);
    copy_mesh_fields(other);
    averageOperator = std::move(op);
    displayRevision.bump();
    return *this;
}

// diffusionSolver and displayRevision are not initialised from other, so they start
// default-constructed.
Mesh0::Mesh0(Mesh0&& other) noexcept
    : Base(other),
      isTwoSided(other.isTwoSided),
      isHole(other.isHole),
      closed(other.closed),
      isOutermost(other.isOutermost),
      hasBlur(other.hasBlur),
      bbox(other.bbox),
      averageOperator(std::move(other.averageOperator)) {}

Mesh0& Mesh0::operator=(Mesh0&& other) noexcept {
    if (this == &other) return *this;
    // other is a named lvalue here, so this calls the base's copy assignment.
    Base::operator=(other);
    copy_mesh_fields(other);
    // The own operator goes with `taken`; other is left without one.
    Tamb::SparseMatrix taken(std::move(other.averageOperator));
    std::swap(averageOperator, taken);
    displayRevision.bump();
    return *this;
}

void Mesh0::update_boundary() {
    // The boundary flags decide how constraint markers are drawn.
    displayRevision.bump();
    bbox = BoundingBox();
    for (const auto vh : vertices()) {
        bbox.grow(toVec3d(point(vh)));
        data(vh).boundary = false;
    }
    for (const auto eh : edges()) data(eh).boundary = false;
    // closed starts true and any boundary halfedge clears it, so a mesh with no halfedges counts
    // as closed.
    closed = true;
    for (const auto heh : halfedges()) {
        if (!is_boundary(heh)) continue;
        data(from_vertex_handle(heh)).boundary = true;
        data(to_vertex_handle(heh)).boundary = true;
        data(edge_handle(heh)).boundary = true;
        closed = false;
    }
    // This runs after the halfedge pass, so the tag and twin exemption overrides flags set there;
    // edge flags keep their values.
    for (const auto vh : vertices()) {
        auto& d = data(vh);
        if (d.tag != 0 || d.twin != -1) d.boundary = false;
    }
}

bool Mesh0::assign_keep_geometry(const Mesh0& other) {
    if (n_vertices() != other.n_vertices() || n_faces() != other.n_faces()) {
        std::cout << "Mesh0::assign_keep_geometry: " << n_vertices() << " vertices and " << n_faces()
                  << " faces do not match " << other.n_vertices() << " and " << other.n_faces()
                  << "; mesh left unchanged" << std::endl;
        return false;
    }
    // With matching counts, self-assignment succeeds without copying anything.
    if (this == &other) return true;

    // By index, so deleted-but-not-collected elements keep their slots too.
    const std::size_t nv = n_vertices();
    const std::size_t nf = n_faces();
    // Normals are saved only when their property exists; otherwise the vectors stay empty and
    // nothing is restored.
    const bool hadVertexNormals = has_vertex_normals();
    const bool hadFaceNormals = has_face_normals();
    std::vector<MeshPoint> points(nv);
    std::vector<Normal> vertexNormals(hadVertexNormals ? nv : 0);
    std::vector<Normal> faceNormals(hadFaceNormals ? nf : 0);
    for (std::size_t i = 0; i < nv; ++i) {
        const VertexHandle vh(static_cast<int>(i));
        points[i] = point(vh);
        if (hadVertexNormals) vertexNormals[i] = normal(vh);
    }
    if (hadFaceNormals)
        for (std::size_t i = 0; i < nf; ++i) faceNormals[i] = normal(FaceHandle(static_cast<int>(i)));

    *this = other;

    // Assigning from a mesh without normals drops ours; ask for them again.
    if (hadVertexNormals && !has_vertex_normals()) request_vertex_normals();
    if (hadFaceNormals && !has_face_normals()) request_face_normals();
    // The equal vertex count keeps these indices in range; each set_point bumps displayRevision.
    for (std::size_t i = 0; i < nv; ++i) {
        const VertexHandle vh(static_cast<int>(i));
        set_point(vh, points[i]);
        if (hadVertexNormals) set_normal(vh, vertexNormals[i]);
    }
    if (hadFaceNormals)
        for (std::size_t i = 0; i < nf; ++i) set_normal(FaceHandle(static_cast<int>(i)), faceNormals[i]);
    return true;
}
