#pragma once
// The corners of a triangle in face-loop order: the to-vertices of the face's
// halfedge h, then of next(h) and next(next(h)). Reverse order starts at the
// same corner and follows prev, so (a, b, c) becomes (a, c, b). Any OpenMesh
// triangle mesh type.

#include <array>

template <class Mesh>
std::array<typename Mesh::VertexHandle, 3> face_loop_corners(const Mesh& mesh, typename Mesh::FaceHandle f,
                                                             bool reverse = false) {
    std::array<typename Mesh::VertexHandle, 3> corners;
    auto h = mesh.halfedge_handle(f);
    for (auto& corner : corners) {
        corner = mesh.to_vertex_handle(h);
        h = reverse ? mesh.prev_halfedge_handle(h) : mesh.next_halfedge_handle(h);
    }
    return corners;
}
