#pragma once
// The closed scene interior colours are checked and timed on: a sphere whose
// back colour is linear in position (so the colour inside is known) and points
// spread through the ball within it.

#include <cmath>
#include <numbers>
#include <vector>

#include "browsing/scene.h"
#include "tests/support/test_meshes.h"

namespace Tamb::testing {

// test_meshes::z_sphere_shape: 2 perRing (rings - 1) triangles, wound
// outward; back colour 0.5 + 0.5 x position, front red.
inline Mesh0 colour_sphere(int rings, int perRing) {
    Mesh0 mesh = test_meshes::build<Mesh0>(test_meshes::z_sphere_shape(rings, perRing));
    for (const auto v : mesh.vertices()) {
        mesh.data(v).frontColor = Vec3d(1.0, 0.0, 0.0);
        mesh.data(v).backColor = 0.5 * toVec3d(mesh.point(v)) + Vec3d(0.5, 0.5, 0.5);
    }
    return mesh;
}

// A colour sphere of about the given number of triangles.
inline Mesh0 colour_sphere_of(long triangles) {
    const int rings = static_cast<int>(std::lround(std::sqrt(static_cast<double>(triangles) / 4.0)));
    const int perRing = static_cast<int>(triangles / (2 * (rings - 1)));
    return colour_sphere(rings, perRing);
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
