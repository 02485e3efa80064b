#pragma once
// The three corners of a triangle in the order every file stores them: the
// to-vertices of the face's halfedge and of the next two along the loop.

#include <array>

template <class MeshT>
std::array<int, 3> face_corners(const MeshT& mesh, typename MeshT::FaceHandle fh) {
    const auto h0 = mesh.halfedge_handle(fh);
    const auto h1 = mesh.next_halfedge_handle(h0);
    const auto h2 = mesh.next_halfedge_handle(h1);
    return {mesh.to_vertex_handle(h0).idx(), mesh.to_vertex_handle(h1).idx(),
            mesh.to_vertex_handle(h2).idx()};
}
