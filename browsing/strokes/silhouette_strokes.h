#pragma once
// The CPU stages of the brush-stroke renderer (browsing/strokes/silhouette_renderer.h),
// from the id pass's read-back to the ribbons, without OpenGL.
//
// Point ids: every point of the renderer's lines has a running index, counting
// from 0 over all lines in order and over each line's points in order; its id
// colour is (i & 255, (i >> 8) & 255, (i >> 16) & 255) as red, green, blue.
// White is the background, so at most MaxIdPoints points can be seen.
//
// Window points are pixels, origin at the top left, y down.
//
// The stages that take StrokeDepths keep a window depth per stroke point in
// step with the strokes (each depth follows its point through the same
// filtering, smoothing weights, arc-length resampling and splitting), so the
// final strokes can be turned back into world points and follow a moving
// camera. Their window points are exactly those of the stages without depths.

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "util/polyline.h"
#include "util/vector.h"

namespace SilhouetteStrokes {

// Indices 0 .. MaxIdPoints - 1 have an id colour other than white.
inline constexpr std::size_t MaxIdPoints = 16777215;

// The renderer's constants; Size is width + height of the view in pixels.
inline constexpr float IdPointSize = 10.0f;
inline constexpr double MinRunLengthPerSize = 0.01;
inline constexpr int SmoothingPasses = 3;
inline constexpr double SmoothingWeight = 0.5;
inline constexpr double SpacingPerSize = 0.001;
inline constexpr int StrokePoints = 30;
inline constexpr double RibbonHalfWidth = 5.0;

// One list per stroke, one window depth (0 near .. 1 far, as gluProject
// gives it) per stroke point.
using StrokeDepths = std::vector<std::vector<double>>;

std::array<unsigned char, 3> id_color(std::size_t index);
std::size_t decode_id(unsigned char red, unsigned char green, unsigned char blue);

// One 0 per point, then 1 for every index decoded from a non-white pixel of
// rgba (4 bytes per pixel; alpha ignored; a trailing partial pixel ignored);
// indices outside the points are ignored.
std::vector<int> visible_from_pixels(const std::vector<unsigned char>& rgba, std::size_t pointCount);

// For i = 1 to size - 2 in increasing order: a point whose running-order
// neighbours are both visible becomes visible (across line boundaries too).
void fill_single_gaps(std::vector<int>& visible);

// Visible runs of every line in window points, in order: a new run starts at a
// line's start and after every invisible point. A closed line fully visible
// gives one closed run; a closed line visible at both its first and its last
// point has its last run and its first run joined (last run, then first run)
// into one open run in the first run's place. visible holds one entry per
// point in running order (missing entries count as invisible); project maps a
// world point to window x, y.
std::vector<Tamb::Polyline2d> visible_runs(const std::vector<Tamb::Polyline3d>& lines,
                                           const std::vector<int>& visible,
                                           const std::function<Tamb::Vec2d(const Tamb::Vec3d&)>& project);
// The same runs from a projection to window x, y and depth; depths receives
// the depth of every run point.
std::vector<Tamb::Polyline2d> visible_runs(const std::vector<Tamb::Polyline3d>& lines,
                                           const std::vector<int>& visible,
                                           const std::function<Tamb::Vec3d(const Tamb::Vec3d&)>& project,
                                           StrokeDepths& depths);

// Keeps, in order, the strokes longer than minLength (closing segment included).
void drop_short_strokes(std::vector<Tamb::Polyline2d>& strokes, double minLength);
void drop_short_strokes(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths& depths, double minLength);

// SmoothingPasses passes of Polyline2d::smooth(SmoothingWeight) on each stroke.
void smooth_strokes(std::vector<Tamb::Polyline2d>& strokes);
void smooth_strokes(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths& depths);

// Each stroke resampled to floor(length / spacing) + 1 points (resamplePolyline).
// A non-positive spacing or a non-finite length leaves a stroke unchanged.
void resample_strokes(std::vector<Tamb::Polyline2d>& strokes, double spacing);
// Each depth list is resampled at the arc lengths (of the window points) where
// the stroke's new points fall.
void resample_strokes(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths& depths, double spacing);

// A uniform draw in 0 .. range - 1 (range >= 1) from a 15-bit generator: one
// draw mod range while range <= 32768, else (draw * 32768 + draw) mod range, so
// every index of a long run can be reached.
int draw_start(int range, const std::function<int()>& draw);

// Strokes of at most StrokePoints points stay; a longer one (n points) is
// replaced, in place in the order, by open strokes of StrokePoints consecutive
// points (indices modulo n, so closed strokes wrap) from starts drawn with
// draw_start over n - StrokePoints (open) or n (closed) values, until every
// point with index 15 .. n - 16 has been covered at least twice.
std::vector<Tamb::Polyline2d> split_random_strokes(const std::vector<Tamb::Polyline2d>& strokes,
                                                   const std::function<int()>& draw);
// The same split (the same draws); depths is replaced by the pieces' depths.
std::vector<Tamb::Polyline2d> split_random_strokes(const std::vector<Tamb::Polyline2d>& strokes,
                                                   const std::function<int()>& draw, StrokeDepths& depths);

// One ribbon per stroke, two points per stroke point: p_k - w, then p_k + w,
// with w = RibbonHalfWidth * (a + b) / |a + b|, a and b the unit vectors of
// perp(x, y) = (-y, x) of the incoming and outgoing segments. Zero-length
// segments are skipped: a and b come from the nearest point on each side at
// another position (zero when there is none). Where a + b vanishes (a stroke
// turning back, or no segment at all) the previous point's w is reused, else
// a (or b), else the points coincide with p_k. Never NaN for finite points.
std::vector<std::vector<Tamb::Vec2d>> make_ribbons(const std::vector<Tamb::Polyline2d>& strokes);

} // namespace SilhouetteStrokes
