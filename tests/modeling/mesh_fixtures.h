#pragma once
// Small Mesh0 fixtures whose borders are known: an open triangle, a closed
// tetrahedron, a two-face pillow whose only border is a seam of twinned
// vertices, and an octahedron cut open from apex to apex.

#include <array>
#include <string>
#include <vector>

#include "modeling/mesh0.h"

namespace fixtures {

inline std::vector<Mesh0::VertexHandle> addPoints(Mesh0& mesh, const std::vector<Tamb::Vec3d>& points) {
    std::vector<Mesh0::VertexHandle> handles;
    for (const auto& p : points) handles.push_back(mesh.add_vertex(toMeshPoint(p)));
    return handles;
}

inline void addFaces(Mesh0& mesh, const std::vector<std::array<int, 3>>& faces) {
    for (const auto& f : faces)
        mesh.add_face(Mesh0::VertexHandle(f[0]), Mesh0::VertexHandle(f[1]), Mesh0::VertexHandle(f[2]));
}

inline Mesh0 singleTriangle() {
    Mesh0 mesh;
    addPoints(mesh, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}});
    addFaces(mesh, {{0, 1, 2}});
    return mesh;
}

inline Mesh0 tetrahedron() {
    Mesh0 mesh;
    addPoints(mesh, {{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, {0.0, 3.0, 0.0}, {0.0, 0.0, 4.0}});
    addFaces(mesh, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
    return mesh;
}

// Front and back copies of one triangle, each vertex twinned with its partner.
inline Mesh0 twinnedPillow() {
    Mesh0 mesh;
    addPoints(mesh, {{0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0},
                     {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}});
    addFaces(mesh, {{0, 1, 2}, {3, 5, 4}});
    for (int i = 0; i < 3; ++i) {
        mesh.data(Mesh0::VertexHandle(i)).twin = i + 3;
        mesh.data(Mesh0::VertexHandle(i + 3)).twin = i;
    }
    return mesh;
}

// Octahedron cut along bottom apex 0 - equator vertex 1 - top apex 5; the
// equator vertex on the cut is doubled (1 and 6, twins). The apices carry the
// wedge tags (bottom 1, top 2). The border is the cut: 0-1-5-6-0.
inline Mesh0 cutOctahedron() {
    Mesh0 mesh;
    addPoints(mesh, {{0.0, -1.0, 0.0},
                     {1.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {-1.0, 0.0, 0.0}, {0.0, 0.0, -1.0},
                     {0.0, 1.0, 0.0},
                     {1.0, 0.0, 0.0}});
    // Around the equator 1 -> 2 -> 3 -> 4 -> 6, the last wedge closing onto the copy.
    addFaces(mesh, {{0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 6, 4},
                    {5, 1, 2}, {5, 2, 3}, {5, 3, 4}, {5, 4, 6}});
    mesh.data(Mesh0::VertexHandle(0)).tag = 1;
    mesh.data(Mesh0::VertexHandle(5)).tag = 2;
    mesh.data(Mesh0::VertexHandle(1)).twin = 6;
    mesh.data(Mesh0::VertexHandle(6)).twin = 1;
    return mesh;
}

inline bool hasEdge(const Mesh0& mesh, Mesh0::EdgeHandle eh, int a, int b) {
    const auto heh = mesh.halfedge_handle(eh, 0);
    const int from = mesh.from_vertex_handle(heh).idx();
    const int to = mesh.to_vertex_handle(heh).idx();
    return (from == a && to == b) || (from == b && to == a);
}

} // namespace fixtures
