#pragma once
// The scenes the interior-colour tests share: icospheres with a linear or a
// constant back colour, dented spheres, a torus, whole scenes moved away from
// the origin, and points spread through a ball.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "browsing/scene.h"
#include "tests/support/test_meshes.h"

namespace pmvc_scenes {

using Tamb::Vec3d;

// An icosphere of radius 1 around the origin, outward winding: 20 x 4^level
// triangles. Back colour 0.5 + 0.5 x position (a linear field), front red.
inline Mesh0 sphere(int level, bool linearBack = true, Vec3d backColour = Vec3d(0.2, 0.4, 0.6)) {
    Mesh0 mesh = test_meshes::build<Mesh0>(test_meshes::icosphere_shape(level));
    for (const auto v : mesh.vertices()) {
        const Vec3d q = toVec3d(mesh.point(v));
        mesh.data(v).frontColor = Vec3d(1.0, 0.0, 0.0);
        mesh.data(v).backColor = linearBack ? 0.5 * q + Vec3d(0.5, 0.5, 0.5) : backColour;
    }
    return mesh;
}

inline Scene sceneOf(const std::vector<Mesh0>& meshes) {
    Scene scene;
    for (const Mesh0& mesh : meshes) {
        Surface surface;
        surface.mesh = mesh;
        scene.surfaces.push_back(surface);
        for (const auto vh : mesh.vertices()) {
            const MeshPoint& q = mesh.point(vh);
            scene.box.grow(Vec3d(q[0], q[1], q[2]));
        }
    }
    return scene;
}

inline Scene sceneOf(const Mesh0& mesh) {
    return sceneOf(std::vector<Mesh0>{mesh});
}

// The sphere's points moved radially: r = scale (1 + bump sin 3x sin 3y sin 3z),
// a closed surface with dents (not convex for bump > 0).
inline Mesh0 bumpy(Mesh0 mesh, double bump, double scale = 1.0) {
    for (const auto v : mesh.vertices()) {
        const MeshPoint q = mesh.point(v);
        const double r =
            scale * (1.0 + bump * std::sin(3 * q[0]) * std::sin(3 * q[1]) * std::sin(3 * q[2]));
        mesh.set_point(v, MeshPoint(r * q[0], r * q[1], r * q[2]));
    }
    return mesh;
}

// Points spread through the ball of the given radius (spherical Fibonacci
// directions, radii by the cube root).
inline std::vector<Vec3d> ballPoints(int n, double radius) {
    std::vector<Vec3d> points;
    const double golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double t = (i + 0.5) / n;
        const double z = 1.0 - 2.0 * t;
        const double s = std::sqrt(1.0 - z * z);
        const double r = radius * std::cbrt(t);
        points.push_back(Vec3d(r * s * std::cos(golden * i), r * s * std::sin(golden * i), r * z));
    }
    return points;
}

inline double largestDifference(const std::vector<Vec3d>& a, const std::vector<Vec3d>& b) {
    double worst = a.size() == b.size() ? 0.0 : 1e9;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(a[i][c] - b[i][c]));
    return worst;
}

// A torus around the z axis (ring radius R, tube radius r), outward winding;
// back colour linear in position (0.5 + 0.25 x position), front red.
inline Mesh0 torus(double R, double r, int around, int tube) {
    Mesh0 mesh = test_meshes::build<Mesh0>(test_meshes::torus_shape(R, r, around, tube));
    for (const auto v : mesh.vertices()) {
        const Vec3d q = toVec3d(mesh.point(v));
        mesh.data(v).frontColor = Vec3d(1.0, 0.0, 0.0);
        mesh.data(v).backColor = 0.25 * q + Vec3d(0.5, 0.5, 0.5);
    }
    return mesh;
}

// Every point of the mesh moved by offset (colours unchanged).
inline Mesh0 moved(Mesh0 mesh, const Vec3d& offset) {
    for (const auto v : mesh.vertices()) {
        const MeshPoint q = mesh.point(v);
        mesh.set_point(v, MeshPoint(q[0] + offset[0], q[1] + offset[1], q[2] + offset[2]));
    }
    return mesh;
}

// The back colour 0.5 + slope x (position - offset) at every vertex: the
// field inside any closed surface of them, exactly also for the sampled
// formula (every ray meets the surface once, the weighted directions cancel).
inline Mesh0 linearBack(Mesh0 mesh, const Vec3d& offset, double slope = 0.5) {
    for (const auto v : mesh.vertices())
        mesh.data(v).backColor = Vec3d(0.5, 0.5, 0.5) + slope * (toVec3d(mesh.point(v)) - offset);
    return mesh;
}

// The unit sphere (level 3) and, unless distance is 0, a sphere of radius 0.1
// distance away along x, each with the linear back colour of the positions
// less its own unmoved centre, the whole moved by offset.
inline Scene sphereAndFarSphere(double distance, const Vec3d& offset = Vec3d()) {
    std::vector<Mesh0> meshes{linearBack(moved(sphere(3), offset), offset)};
    const Vec3d far = offset + Vec3d(distance, 0.0, 0.0);
    if (distance != 0.0)
        meshes.push_back(linearBack(moved(bumpy(sphere(1), 0.0, 0.1), far), far));
    return sceneOf(meshes);
}

} // namespace pmvc_scenes
