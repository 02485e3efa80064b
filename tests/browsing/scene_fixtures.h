#pragma once
// Small surfaces for the scene and mesh-list tests.

#include <vector>

#include "browsing/scene.h"

namespace scene_fixtures {

// A closed tetrahedron scaled by size around centre, with current face and
// vertex normals and distinct colours per vertex.
inline Mesh0 tetrahedron(double size, const MeshPoint& centre = MeshPoint(0.0, 0.0, 0.0)) {
    Mesh0 mesh;
    const MeshPoint corners[4] = {MeshPoint(1, 1, 1), MeshPoint(1, -1, -1), MeshPoint(-1, 1, -1),
                                  MeshPoint(-1, -1, 1)};
    std::vector<Mesh0::VertexHandle> v;
    for (int i = 0; i < 4; ++i) {
        v.push_back(mesh.add_vertex(centre + corners[i] * size));
        mesh.data(v.back()).frontColor = {0.1 * i, 0.2, 0.3};
        mesh.data(v.back()).backColor = {0.9, 0.1 * i, 0.5};
        mesh.data(v.back()).blur = 0.01 * (i + 1);
    }
    mesh.add_face(v[0], v[1], v[2]);
    mesh.add_face(v[0], v[3], v[1]);
    mesh.add_face(v[0], v[2], v[3]);
    mesh.add_face(v[1], v[3], v[2]);
    mesh.request_face_normals();
    mesh.request_vertex_normals();
    mesh.update_face_normals();
    mesh.update_vertex_normals();
    return mesh;
}

inline Surface surface(const Mesh0& mesh) {
    Surface s;
    s.mesh = mesh;
    return s;
}

} // namespace scene_fixtures
