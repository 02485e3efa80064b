#pragma once
// A view and freeform strokes for the cut tests: the viewer's default camera
// (eye on +z at 5 looking at the origin, y up) in a 200 x 160 window.

#include <vector>

#include "browsing/cut/cut_param.h"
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

// A cut of mode with its two bounds: wedge begin and end (mode 4), or slab
// bottom and top (the slice modes).
inline CutParam bounded(int mode, double low, double high) {
    CutParam param;
    param.mode = mode;
    if (mode == 4) {
        param.wedge_begin = low;
        param.wedge_end = high;
    } else {
        param.slice_bottom = low;
        param.slice_top = high;
    }
    return param;
}

} // namespace cut_fixtures

#include "browsing/scene.h"

namespace cut_fixtures {

inline Scene scene_of(const Mesh0& mesh) {
    Scene scene;
    Surface s;
    s.mesh = mesh;
    scene.surfaces.push_back(s);
    scene.box = mesh.bbox;
    return scene;
}

} // namespace cut_fixtures
