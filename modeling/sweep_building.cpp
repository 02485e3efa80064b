/*
 * Builds sweep meshes from raw vertex indices: each added vertex's index is its place in creation
 * order, so the strip and fan helpers address a ring by its start index plus an offset, and
 * normals are filled in once every face exists.
 */
#include "modeling/sweep_building.h"

#include <cmath>
#include <iostream>

namespace {

void add_triangle(Mesh4& mesh, int a, int b, int c) {
    mesh.add_face(Mesh4::VertexHandle(a), Mesh4::VertexHandle(b), Mesh4::VertexHandle(c));
}

} // namespace

int add_sweep_vertex(Mesh4& mesh, const Tamb::Vec3d& point) {
    return mesh.add_vertex(toMeshPoint(point)).idx();
}

void add_ring_faces(Mesh4& mesh, int prevStart, int curStart, int ringSize, bool closed) {
    const int nPairs = closed ? ringSize : ringSize - 1;
    for (int j = 0; j < nPairs; ++j) {
        // k wraps to 0 only for a closed ring: with ringSize 4, j = 3 gives k = 0 and joins the
        // last position to the first, while an open ring stops at j = 2.
        const int k = (j + 1) % ringSize;
        add_triangle(mesh, prevStart + j, prevStart + k, curStart + j);
        add_triangle(mesh, curStart + j, prevStart + k, curStart + k);
    }
}

void add_apex_fan(Mesh4& mesh, int apex, int ringStart, int ringSize, bool closed, bool bottom) {
    const int nTriangles = closed ? ringSize : ringSize - 1;
    for (int j = 0; j < nTriangles; ++j) {
        const int k = (j + 1) % ringSize;
        if (bottom)
            add_triangle(mesh, apex, ringStart + k, ringStart + j);
        else
            add_triangle(mesh, apex, ringStart + j, ringStart + k);
    }
}

void reserve_sweep(Mesh4& mesh, int nVertices, int nFaces) {
    mesh.reserve(nVertices, nVertices + nFaces, nFaces);
}

void compute_sweep_normals(Mesh4& mesh) {
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    // Face normals come first because the vertex normals are averaged from them.
    mesh.update_face_normals();
    mesh.update_vertex_normals();
}

bool all_finite(const Tamb::Polyline2d& polyline) {
    for (const auto& p : polyline.points)
        if (!Tamb::is_finite(p))
            return false;
    return true;
}

void report_no_surface(std::string_view builder, std::string_view reason) {
    std::cout << builder << ": " << reason << "; no surface generated" << std::endl;
}
