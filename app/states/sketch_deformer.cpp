/*
 * Adapts the triangle deformer to polylines: init triangulates consecutive point triples of the
 * rest shape, and deform returns the moved points with the rest shape's closed flag.
 */
#include "app/states/sketch_deformer.h"

void PolylineDeformer::init(const Tamb::Polyline2d& polyline) {
    rest = polyline;
    const int n = static_cast<int>(rest.points.size());
    // An open polyline of n points gives n - 2 triples. A closed one wraps by modulo and gives n,
    // so 4 points give (0,1,2), (1,2,3), (2,3,0) and (3,0,1).
    const int triangles = rest.closed ? n : n - 2;
    std::vector<int> corners;
    for (int k = 0; k < triangles; ++k) {
        corners.push_back(k);
        corners.push_back((k + 1) % n);
        corners.push_back((k + 2) % n);
    }
    deformer.init(rest.points, corners);
}

Tamb::Polyline2d PolylineDeformer::deform(const std::vector<Tamb::Vec2d>& targets) {
    return {deformer.deform(targets), rest.closed};
}
