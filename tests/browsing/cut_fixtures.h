#pragma once
// A view and freeform strokes for the cut tests: the viewer's default camera
// (eye on +z at 5 looking at the origin, y up) in a 200 x 160 window.

#include <cmath>
#include <vector>

#include "browsing/cut_param.h"
#include "util/camera.h"
#include "util/view_projection.h"

namespace cut_fixtures {

constexpr int ViewWidth = 200;
constexpr int ViewHeight = 160;

inline Tamb::ViewProjection default_view() {
    return Tamb::ViewProjection(Tamb::Camera{}, 30.0, 0.01, 10000.0, ViewWidth, ViewHeight);
}

// Left to right along the middle row of the view, n points.
inline std::vector<Tamb::Vec2d> horizontal_stroke(int n = 12) {
    std::vector<Tamb::Vec2d> stroke;
    for (int i = 0; i < n; ++i)
        stroke.emplace_back(20.0 + 160.0 * i / (n - 1), 80.0);
    return stroke;
}

// A bent stroke, so that the fan triangles are not coplanar.
inline std::vector<Tamb::Vec2d> arc_stroke(int n = 20) {
    std::vector<Tamb::Vec2d> stroke;
    for (int i = 0; i < n; ++i) {
        const double x = 30.0 + 140.0 * i / (n - 1);
        stroke.emplace_back(x, 40.0 + 0.004 * (x - 100.0) * (x - 100.0));
    }
    return stroke;
}

inline CutParam freeform(const std::vector<Tamb::Vec2d>& stroke) {
    CutParam param;
    param.stroke = stroke;
    param.build_freeform(default_view());
    return param;
}

} // namespace cut_fixtures

#include "browsing/scene.h"

namespace cut_fixtures {

// A closed one-sided UV sphere of the given radius around the origin: two
// poles and stacks - 1 rings of slices vertices, faces outwards, face normals
// current. Colours vary with height.
inline Mesh0 uv_sphere(int stacks, int slices, double radius = 1.0) {
    Mesh0 mesh;
    std::vector<Mesh0::VertexHandle> v;
    auto add = [&](double x, double y, double z) {
        v.push_back(mesh.add_vertex(MeshPoint(x, y, z)));
        mesh.data(v.back()).frontColor = {0.5 + 0.5 * y / radius, 0.2, 0.1};
        mesh.data(v.back()).backColor = {0.1, 0.2, 0.5 - 0.5 * y / radius};
    };
    const double pi = 3.14159265358979323846;
    add(0.0, radius, 0.0);
    for (int i = 1; i < stacks; ++i) {
        const double phi = pi * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double theta = 2.0 * pi * j / slices;
            add(radius * std::sin(phi) * std::sin(theta), radius * std::cos(phi),
                radius * std::sin(phi) * std::cos(theta));
        }
    }
    add(0.0, -radius, 0.0);
    const auto ring = [&](int i, int j) { return v[1 + (i - 1) * slices + (j % slices)]; };
    for (int j = 0; j < slices; ++j)
        mesh.add_face(v.front(), ring(1, j), ring(1, j + 1));
    for (int i = 1; i + 1 < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            mesh.add_face(ring(i, j), ring(i + 1, j), ring(i + 1, j + 1));
            mesh.add_face(ring(i, j), ring(i + 1, j + 1), ring(i, j + 1));
        }
    for (int j = 0; j < slices; ++j)
        mesh.add_face(ring(stacks - 1, j), v.back(), ring(stacks - 1, j + 1));
    mesh.request_face_normals();
    mesh.update_face_normals();
    mesh.update_boundary();
    return mesh;
}

inline Scene scene_of(const Mesh0& mesh) {
    Scene scene;
    Surface s;
    s.mesh = mesh;
    scene.surfaces.push_back(s);
    scene.box = mesh.bbox;
    return scene;
}

} // namespace cut_fixtures
