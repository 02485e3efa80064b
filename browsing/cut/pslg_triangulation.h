#pragma once
// Quality conforming Delaunay triangulation of a planar straight-line graph
// (points and segments in 2D), as the cut face needs it. The one user of CGAL;
// this header shows plain vectors only.
//
// The result keeps this contract:
// - indices are zero-based;
// - points: every input point first, in input order and bit-identical, one
//   per input point even when points repeat or are unused (the first of
//   equal points carries the triangles and segments of all of them); then
//   the new points;
// - pointMarkers: for a point on a segment (new points where segments are
//   split or cross, and input points on segments) the smallest marker of
//   the segments through it; 0 for any other point;
// - triangles: counter-clockwise, covering every region enclosed by segments
//   (nested outlines enclose their inner discs too) and nothing reachable
//   from outside without crossing a segment; no new point lies outside;
// - segments: the pieces of the input segments next to at least one
//   triangle, with the smallest marker where segments overlap.
// Zero-length and repeated segments are skipped.
//
// Quality: minimum angles of 32, then 30, then 20.7 degrees are tried, each
// from scratch with a budget of inserted points (7 per distinct input point,
// so a phase never more than octuples the points). Below them, points are
// spread by size alone (a longest edge that needs about half of the
// budget), so that the face is still sampled inside; the last resort is the
// constrained triangulation without new points. Angles smaller than the target remain where the input forces them.
// Points are inserted in a spatial order.

#include <string>
#include <vector>

struct PslgTriangulation {
    // x and y interleaved.
    std::vector<double> points;
    std::vector<int> pointMarkers;
    std::vector<int> triangles;
    std::vector<int> segments;
    std::vector<int> segmentMarkers;
    // Degrees; 0 below the last angle.
    double minimumAngle = 0.0;
    // Below the last angle: the longest edge the points were spread to, 0
    // for the constrained triangulation without new points.
    double longestEdge = 0.0;
};

struct PslgLimits {
    // Inserted points allowed per quality phase; negative: the default
    // 7 x the distinct input points.
    long pointBudget = -1;
};

// Whether triangulate_pslg takes the input; false with the reason in error.
bool check_pslg_input(const std::vector<double>& points, const std::vector<int>& segments,
                      const std::vector<int>& segmentMarkers, std::string& error);

// points: x and y interleaved; segments: two point indices each; one marker
// (1 or more) per segment. A falling back to a lower angle prints a line. False, with
// the reason in error and result untouched, for input that is not finite,
// too large to square, odd in size, with indices out of range or markers
// below 1, and for
// any failure inside the triangulation.
bool triangulate_pslg(const std::vector<double>& points, const std::vector<int>& segments,
                      const std::vector<int>& segmentMarkers, PslgTriangulation& result,
                      std::string& error, const PslgLimits& limits = {});
