#pragma once
// Small meshes for the display, pick and Step 3 tests.

#include <vector>

#include "modeling/mesh0.h"
#include "modeling/mesh4.h"
#include "tests/support/test_meshes.h"
#include "util/vector.h"

namespace app_fixtures {

// Adds the points, then the faces (as index triples); requests and updates
// face and vertex normals.
template <class Mesh>
Mesh make_mesh(const std::vector<Tamb::Vec3d>& points, const std::vector<std::array<int, 3>>& faces) {
    Mesh mesh;
    for (const auto& p : points)
        mesh.add_vertex(toMeshPoint(p));
    for (const auto& f : faces)
        mesh.add_face(typename Mesh::VertexHandle(f[0]), typename Mesh::VertexHandle(f[1]),
                      typename Mesh::VertexHandle(f[2]));
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
    return mesh;
}

// A planar grid of n x n vertices over [-1, 1]^2 at z = 0, row by row from
// y = -1, faces counter-clockwise seen from +z (normals +z); flipped: from -z.
template <class Mesh> Mesh make_grid(int n, bool flipped = false) {
    Mesh mesh = test_meshes::build<Mesh>(test_meshes::grid_shape(n, -1.0, 1.0, flipped));
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_normals();
    return mesh;
}

} // namespace app_fixtures
