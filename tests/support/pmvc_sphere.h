#pragma once
// The closed scene interior colours are checked and timed on: a sphere whose
// back colour is linear in position (so the colour inside is known) and points
// spread through the ball within it.

#include <cmath>
#include <numbers>
#include <vector>

#include "browsing/scene.h"

namespace Tamb::testing {

// A latitude-longitude sphere of radius 1 with two poles: 2 perRing (rings - 1)
// triangles, wound outward; back colour 0.5 + 0.5 x position, front red.
inline Mesh0 colour_sphere(int rings, int perRing) {
    Mesh0 mesh;
    auto add = [&](const Vec3d& p) {
        const auto v = mesh.add_vertex(MeshPoint(p[0], p[1], p[2]));
        mesh.data(v).frontColor = Vec3d(1.0, 0.0, 0.0);
        mesh.data(v).backColor = 0.5 * p + Vec3d(0.5, 0.5, 0.5);
        return v;
    };
    const auto south = add(Vec3d(0, 0, -1));
    std::vector<std::vector<Mesh0::VertexHandle>> ring(rings - 1);
    for (int i = 1; i < rings; ++i) {
        const double theta = std::numbers::pi * i / rings - std::numbers::pi / 2.0;
        for (int j = 0; j < perRing; ++j) {
            const double phi = 2.0 * std::numbers::pi * j / perRing;
            ring[i - 1].push_back(add(Vec3d(std::cos(theta) * std::cos(phi),
                                            std::cos(theta) * std::sin(phi), std::sin(theta))));
        }
    }
    const auto north = add(Vec3d(0, 0, 1));
    for (int j = 0; j < perRing; ++j) {
        const int k = (j + 1) % perRing;
        mesh.add_face(south, ring[0][k], ring[0][j]);
        for (int i = 0; i + 1 < rings - 1; ++i) {
            mesh.add_face(ring[i][j], ring[i][k], ring[i + 1][k]);
            mesh.add_face(ring[i][j], ring[i + 1][k], ring[i + 1][j]);
        }
        mesh.add_face(ring[rings - 2][j], ring[rings - 2][k], north);
    }
    return mesh;
}

// A scene of the one surface mesh, its box around the vertices.
inline Scene scene_of(const Mesh0& mesh) {
    Scene scene;
    Surface surface;
    surface.mesh = mesh;
    scene.surfaces.push_back(surface);
    for (const auto v : scene.surfaces[0].mesh.vertices()) {
        const MeshPoint& p = scene.surfaces[0].mesh.point(v);
        scene.box.grow(Vec3d(p[0], p[1], p[2]));
    }
    return scene;
}

// n points spread through the ball of the given radius (spherical Fibonacci
// directions, radii by the cube root so the volume is evenly covered).
inline std::vector<Vec3d> ball_points(long n, double radius) {
    std::vector<Vec3d> points;
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (long i = 0; i < n; ++i) {
        const double t = (static_cast<double>(i) + 0.5) / static_cast<double>(n);
        const double z = 1.0 - 2.0 * t;
        const double s = std::sqrt(1.0 - z * z);
        const double r = radius * std::cbrt(t);
        points.push_back(Vec3d(r * s * std::cos(golden * i), r * s * std::sin(golden * i), r * z));
    }
    return points;
}

} // namespace Tamb::testing
