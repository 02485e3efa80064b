#pragma once
// The scenes the interior-colour tests share: icospheres with a linear or a
// constant back colour, dented spheres, a torus, whole scenes moved away from
// the origin, and points spread through a ball.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "browsing/scene.h"

namespace pmvc_scenes {

using Tamb::Vec3d;

// An icosphere of radius 1 around the origin, outward winding: 20 x 4^level
// triangles. Back colour 0.5 + 0.5 x position (a linear field), front red.
inline Mesh0 sphere(int level, bool linearBack = true, Vec3d backColour = Vec3d(0.2, 0.4, 0.6)) {
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<Vec3d> p = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                            {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                            {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<int, 3>> f = {
        {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (Vec3d& v : p)
        v /= Tamb::length(v);
    for (int l = 0; l < level; ++l) {
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            const auto key = std::minmax(a, b);
            const auto found = middle.find(key);
            if (found != middle.end())
                return found->second;
            Vec3d m = 0.5 * (p[a] + p[b]);
            m /= Tamb::length(m);
            p.push_back(m);
            middle[key] = static_cast<int>(p.size()) - 1;
            return static_cast<int>(p.size()) - 1;
        };
        std::vector<std::array<int, 3>> finer;
        for (const auto& tri : f) {
            const int a = mid(tri[0], tri[1]);
            const int b = mid(tri[1], tri[2]);
            const int c = mid(tri[2], tri[0]);
            finer.push_back({tri[0], a, c});
            finer.push_back({tri[1], b, a});
            finer.push_back({tri[2], c, b});
            finer.push_back({a, b, c});
        }
        f = std::move(finer);
    }
    Mesh0 mesh;
    std::vector<Mesh0::VertexHandle> v;
    for (const Vec3d& q : p) {
        v.push_back(mesh.add_vertex(MeshPoint(q[0], q[1], q[2])));
        mesh.data(v.back()).frontColor = Vec3d(1.0, 0.0, 0.0);
        mesh.data(v.back()).backColor = linearBack ? 0.5 * q + Vec3d(0.5, 0.5, 0.5) : backColour;
    }
    for (const auto& tri : f)
        mesh.add_face(v[tri[0]], v[tri[1]], v[tri[2]]);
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
    Mesh0 mesh;
    std::vector<Mesh0::VertexHandle> v;
    for (int i = 0; i < around; ++i) {
        const double phi = 2.0 * std::numbers::pi * i / around;
        for (int j = 0; j < tube; ++j) {
            const double theta = 2.0 * std::numbers::pi * j / tube;
            const Vec3d q((R + r * std::cos(theta)) * std::cos(phi),
                          (R + r * std::cos(theta)) * std::sin(phi), r * std::sin(theta));
            v.push_back(mesh.add_vertex(MeshPoint(q[0], q[1], q[2])));
            mesh.data(v.back()).frontColor = Vec3d(1.0, 0.0, 0.0);
            mesh.data(v.back()).backColor = 0.25 * q + Vec3d(0.5, 0.5, 0.5);
        }
    }
    auto at = [&](int i, int j) { return v[((i + around) % around) * tube + (j + tube) % tube]; };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < tube; ++j) {
            mesh.add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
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

} // namespace pmvc_scenes
