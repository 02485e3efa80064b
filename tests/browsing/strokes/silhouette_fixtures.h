#pragma once
// Surfaces for the silhouette tests, with exact vertex normals so that the
// expected silhouette follows from the analytic surface.

#include <cmath>
#include <vector>

#include "browsing/mesh3.h"
#include "modeling/mesh0.h"
#include "tests/support/test_meshes.h"

namespace silhouette_fixtures {

// Sets every vertex normal to normalOf(point).
template <class MeshT, class NormalOf> void set_normals(MeshT& mesh, NormalOf normalOf) {
    mesh.request_vertex_normals();
    for (const auto vh : mesh.vertices()) mesh.set_normal(vh, normalOf(mesh.point(vh)));
}

// test_meshes::uv_sphere with radial vertex normals.
inline Mesh0 sphere(int stacks, int slices, double radius = 1.0) {
    Mesh0 mesh = test_meshes::uv_sphere(stacks, slices, radius);
    set_normals(mesh, [](const MeshPoint& p) { return p.normalized(); });
    return mesh;
}

// The same points and faces as a Mesh3, normals included.
inline Mesh3 as_mesh3(const Mesh0& source) {
    Mesh3 mesh;
    mesh.request_vertex_normals();
    for (const auto vh : source.vertices()) {
        const auto v = mesh.add_vertex(source.point(vh));
        if (source.has_vertex_normals()) mesh.set_normal(v, source.normal(vh));
    }
    for (const auto fh : source.faces()) {
        std::vector<Mesh3::VertexHandle> corners;
        for (const auto vh : source.fv_range(fh)) corners.push_back(Mesh3::VertexHandle(vh.idx()));
        mesh.add_face(corners);
    }
    return mesh;
}

// A torus around the z axis: tube radius r around the circle of radius R in
// the plane z = 0, outward normals.
inline Mesh3 torus(double R, double r, int around, int tube) {
    Mesh3 mesh = test_meshes::build<Mesh3>(test_meshes::torus_shape(R, r, around, tube));
    set_normals(mesh, [&](const MeshPoint& p) {
        const double rho = std::hypot(p[0], p[1]);
        const MeshPoint centre(R * p[0] / rho, R * p[1] / rho, 0.0);
        return (p - centre).normalized();
    });
    return mesh;
}

// An open tube of radius r along the y axis from y = -h to h, without caps:
// its two rims are boundary edges. Outward normals.
inline Mesh3 open_tube(double r, double h, int around, int rings) {
    Mesh3 mesh = test_meshes::build<Mesh3>(test_meshes::open_tube_shape(r, h, around, rings));
    set_normals(mesh, [](const MeshPoint& p) { return MeshPoint(p[0], 0.0, p[2]).normalized(); });
    return mesh;
}

} // namespace silhouette_fixtures
