#pragma once
// The corner arrays of one drawing batch, gathered from a triangle mesh in the
// order the display routines emit them. Kept apart from the OpenGL calls so
// the order (which the culling of two-sided drawing depends on) is plain data.
//
// Corners in face-loop order (face_loop.h). Any OpenMesh triangle mesh type
// serves; a mesh without vertex normals gives zero normals. The positions are
// relative to the mesh's drawing origin (relative_drawing.h).

#include <vector>

#include "app/drawing/face_loop.h"
#include "app/drawing/relative_drawing.h"
#include "util/vector.h"

struct MeshBatch {
    // What the positions are relative to, in the mesh's frame; set before
    // the first position is added.
    Tamb::Vec3d origin{0.0, 0.0, 0.0};
    // Three per corner: the point minus origin.
    std::vector<float> positions;
    // Three per corner; empty when the batch has no normals.
    std::vector<float> normals;
    // RGBA per corner; empty when the batch has no colours.
    std::vector<float> colors;

    std::size_t cornerCount() const { return positions.size() / 3; }

    void addPosition(const Tamb::Vec3d& p) { append(positions, p - origin); }
    void addNormal(const Tamb::Vec3d& n) { append(normals, n); }
    void addColor(const Tamb::Vec3d& rgb, double alpha) {
        append(colors, rgb);
        colors.push_back(static_cast<float>(alpha));
    }

  private:
    static void append(std::vector<float>& v, const Tamb::Vec3d& p) {
        v.push_back(static_cast<float>(p[0]));
        v.push_back(static_cast<float>(p[1]));
        v.push_back(static_cast<float>(p[2]));
    }
};

namespace mesh_batch_detail {

template <class Mesh> Tamb::Vec3d point_of(const Mesh& mesh, typename Mesh::VertexHandle v) {
    const auto& p = mesh.point(v);
    return {double(p[0]), double(p[1]), double(p[2])};
}

template <class Mesh> Tamb::Vec3d normal_of(const Mesh& mesh, typename Mesh::VertexHandle v) {
    if (!mesh.has_vertex_normals())
        return {0.0, 0.0, 0.0};
    const auto& n = mesh.normal(v);
    return {double(n[0]), double(n[1]), double(n[2])};
}

} // namespace mesh_batch_detail

// Every face's loop corners, points only.
template <class Mesh> MeshBatch gather_faces(const Mesh& mesh) {
    MeshBatch batch;
    batch.origin = mesh_drawing_origin(mesh);
    batch.positions.reserve(9 * mesh.n_faces());
    for (const auto f : mesh.faces())
        for (const auto v : face_loop_corners(mesh, f))
            batch.addPosition(mesh_batch_detail::point_of(mesh, v));
    return batch;
}

// Every face's loop corners with vertex normal and point.
template <class Mesh> MeshBatch gather_shaded(const Mesh& mesh) {
    MeshBatch batch;
    batch.origin = mesh_drawing_origin(mesh);
    batch.positions.reserve(9 * mesh.n_faces());
    batch.normals.reserve(9 * mesh.n_faces());
    for (const auto f : mesh.faces())
        for (const auto v : face_loop_corners(mesh, f)) {
            batch.addNormal(mesh_batch_detail::normal_of(mesh, v));
            batch.addPosition(mesh_batch_detail::point_of(mesh, v));
        }
    return batch;
}

// Line pairs: for every edge in index order the to-vertices of its two
// halfedges (both ends; boundary edges included).
template <class Mesh> MeshBatch gather_edges(const Mesh& mesh) {
    MeshBatch batch;
    batch.origin = mesh_drawing_origin(mesh);
    batch.positions.reserve(6 * mesh.n_edges());
    for (const auto e : mesh.edges()) {
        batch.addPosition(mesh_batch_detail::point_of(mesh, mesh.to_vertex_handle(mesh.halfedge_handle(e, 0))));
        batch.addPosition(mesh_batch_detail::point_of(mesh, mesh.to_vertex_handle(mesh.halfedge_handle(e, 1))));
    }
    return batch;
}

// One side of every face: the loop corners with (colour, alpha), the vertex
// normal and the point. color maps a vertex handle to an RGB Vec3d.
template <class Mesh, class Color> MeshBatch gather_one_sided(const Mesh& mesh, double alpha, Color color) {
    MeshBatch batch;
    batch.origin = mesh_drawing_origin(mesh);
    batch.positions.reserve(9 * mesh.n_faces());
    batch.normals.reserve(9 * mesh.n_faces());
    batch.colors.reserve(12 * mesh.n_faces());
    for (const auto f : mesh.faces())
        for (const auto v : face_loop_corners(mesh, f)) {
            batch.addColor(color(v), alpha);
            batch.addNormal(mesh_batch_detail::normal_of(mesh, v));
            batch.addPosition(mesh_batch_detail::point_of(mesh, v));
        }
    return batch;
}
