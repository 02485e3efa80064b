#pragma once
// The indexed form of a surface's drawing batches, the data the display keeps
// in GL buffer objects between frames (mesh_buffer_cache.h).
//
// One vertex record of FloatsPerVertex floats (point, normal, RGBA) per mesh
// vertex and side: records 0 .. n-1 hold (point, n, front colour, alpha),
// records n .. 2n-1 (point, -n, back colour, alpha), n the size of the vertex
// index space, each point relative to the arrays' origin (relative_drawing.h).
// The three index lists name records in the corner order of the display
// routines, so expanding loop or edges gives the batch of mesh_batch.h:
// - twoSided: per face its loop corners (front records), then its reverse
//   corners (back records), so that with back faces culled each side shows
//   its own colour;
// - loop: per face its loop corners (front records): gather_faces and
//   gather_shaded;
// - edges: per edge in index order the to-vertices of its two halfedges:
//   gather_edges.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/drawing/mesh_batch.h"

struct MeshArrays {
    static constexpr std::size_t FloatsPerVertex = 10;
    static constexpr std::size_t NormalOffset = 3;
    static constexpr std::size_t ColorOffset = 6;

    // What the records' points are relative to, in the mesh's frame.
    Tamb::Vec3d origin{0.0, 0.0, 0.0};
    std::vector<float> vertices;
    std::vector<std::uint32_t> twoSided;
    std::vector<std::uint32_t> loop;
    std::vector<std::uint32_t> edges;

    std::size_t recordCount() const { return vertices.size() / FloatsPerVertex; }
};

// The two records of vertex v: (point - origin, n, front colour, alpha) into
// frontRecord and (point - origin, -n, back colour, alpha) into backRecord.
// front and back map a vertex handle to an RGB Vec3d. A mesh without vertex
// normals gets zero normals, as in the batches.
template <class Mesh, class FrontColor, class BackColor>
void put_vertex_records(const Mesh& mesh, typename Mesh::VertexHandle v, const Tamb::Vec3d& origin, float alpha,
                        FrontColor front, BackColor back, float* frontRecord, float* backRecord) {
    const Tamb::Vec3d p = mesh_batch_detail::point_of(mesh, v) - origin;
    const Tamb::Vec3d normal = mesh_batch_detail::normal_of(mesh, v);
    auto put = [alpha, &p](float* out, const Tamb::Vec3d& n, const Tamb::Vec3d& rgb) {
        for (int k = 0; k < 3; ++k) {
            out[k] = static_cast<float>(p[k]);
            out[MeshArrays::NormalOffset + k] = static_cast<float>(n[k]);
            out[MeshArrays::ColorOffset + k] = static_cast<float>(rgb[k]);
        }
        out[MeshArrays::ColorOffset + 3] = alpha;
    };
    put(frontRecord, normal, front(v));
    put(backRecord, -normal, back(v));
}

// The arrays relative to the given origin (meshes kept in one buffer share one).
template <class Mesh, class FrontColor, class BackColor>
MeshArrays gather_mesh_arrays(const Mesh& mesh, const Tamb::Vec3d& origin, double alpha, FrontColor front,
                              BackColor back) {
    MeshArrays arrays;
    arrays.origin = origin;
    const std::size_t n = mesh.n_vertices();
    arrays.vertices.assign(2 * n * MeshArrays::FloatsPerVertex, 0.0f);
    const auto a = static_cast<float>(alpha);
    for (const auto v : mesh.vertices()) {
        const auto i = static_cast<std::size_t>(v.idx());
        float* records = arrays.vertices.data();
        put_vertex_records(mesh, v, origin, a, front, back, records + i * MeshArrays::FloatsPerVertex,
                           records + (n + i) * MeshArrays::FloatsPerVertex);
    }

    const auto record = [](typename Mesh::VertexHandle v) {
        return static_cast<std::uint32_t>(v.idx());
    };
    const auto backRecord = static_cast<std::uint32_t>(n);
    arrays.twoSided.reserve(6 * mesh.n_faces());
    arrays.loop.reserve(3 * mesh.n_faces());
    for (const auto f : mesh.faces()) {
        for (const auto v : face_loop_corners(mesh, f)) {
            arrays.twoSided.push_back(record(v));
            arrays.loop.push_back(record(v));
        }
        for (const auto v : face_loop_corners(mesh, f, true))
            arrays.twoSided.push_back(backRecord + record(v));
    }
    arrays.edges.reserve(2 * mesh.n_edges());
    for (const auto e : mesh.edges()) {
        arrays.edges.push_back(record(mesh.to_vertex_handle(mesh.halfedge_handle(e, 0))));
        arrays.edges.push_back(record(mesh.to_vertex_handle(mesh.halfedge_handle(e, 1))));
    }
    return arrays;
}

// The arrays relative to the mesh's own drawing origin.
template <class Mesh, class FrontColor, class BackColor>
MeshArrays gather_mesh_arrays(const Mesh& mesh, double alpha, FrontColor front, BackColor back) {
    return gather_mesh_arrays(mesh, mesh_drawing_origin(mesh), alpha, front, back);
}

// The triangles of a twoSided list, the front one of every face first and
// then the back ones: each side touches only its own half of the records, so
// the renderer's vertex cache hits far more often. Each triangle keeps its
// corners and winding; only the order between triangles changes, which the
// picture does not show (of a face's two triangles the culling keeps one).
inline std::vector<std::uint32_t> fronts_then_backs(const std::vector<std::uint32_t>& twoSided) {
    std::vector<std::uint32_t> faces;
    faces.reserve(twoSided.size());
    for (const std::size_t side : {std::size_t{0}, std::size_t{3}})
        for (std::size_t k = side; k + 3 <= twoSided.size(); k += 6)
            faces.insert(faces.end(), twoSided.begin() + static_cast<std::ptrdiff_t>(k),
                         twoSided.begin() + static_cast<std::ptrdiff_t>(k + 3));
    return faces;
}
