#pragma once
// Profiles and layers for the sweep and clipping tests, and readers of the
// generated index layout.

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "modeling/layer.h"
#include "modeling/mesh4.h"
#include "util/polyline.h"

namespace sweep_fixtures {

inline Tamb::Polyline2d polyline(const std::vector<Tamb::Vec2d>& points, bool closed = false) {
    Tamb::Polyline2d result;
    result.points = points;
    result.closed = closed;
    return result;
}

inline Layer layerWithProfile(const std::vector<Tamb::Vec2d>& points, bool closed = false) {
    Layer layer;
    layer.type = closed ? CLOSED_SECTION : REVOLUTION;
    layer.verticalProfile = polyline(points, closed);
    return layer;
}

// n samples of radius r at evenly spaced angles from 0.
inline Tamb::Polyline2d circle(int n, double r = 1.0) {
    Tamb::Polyline2d result;
    for (int j = 0; j < n; ++j)
        result.points.push_back({r, 2.0 * std::numbers::pi * j / n});
    return result;
}

// n samples of radius r spread over the wedge, t from 0 to 1.
inline Tamb::Polyline2d wedgeProfile(int n, double r = 1.0) {
    Tamb::Polyline2d result;
    for (int j = 0; j < n; ++j)
        result.points.push_back({r, static_cast<double>(j) / (n - 1)});
    return result;
}

// The corners of a face in the order they were given to add_face.
template <class Mesh>
std::array<int, 3> faceTriple(const Mesh& mesh, typename Mesh::FaceHandle fh) {
    std::array<int, 3> corners{};
    int k = 0;
    for (const auto vh : mesh.fv_range(fh))
        corners[k++ % 3] = vh.idx();
    return corners;
}

template <class Mesh> std::vector<std::array<int, 3>> faceTriples(const Mesh& mesh) {
    std::vector<std::array<int, 3>> result;
    for (const auto fh : mesh.faces())
        result.push_back(faceTriple(mesh, fh));
    return result;
}

} // namespace sweep_fixtures
