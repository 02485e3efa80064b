/*
 * Implements the CPU stages between the id pass and the ribbons. Points get 24-bit id colours, the
 * read-back pixels become one visible flag per point, and each 3D line's visible stretches become
 * 2D runs in window pixels. Those runs are then filtered by length, smoothed, resampled to even
 * spacing, cut into overlapping fixed-length pieces and widened into ribbons. Every stage that
 * takes StrokeDepths keeps one depth list per stroke in step with its stroke through each drop,
 * join, smoothing pass, resampling and split. The overloads without depths run the same internal
 * code with a null pointer, and randomness enters only through the caller's draw function, so a
 * fixed sequence gives repeatable splits.
 */
#include "browsing/strokes/silhouette_strokes.h"

#include <climits>
#include <cmath>
#include <utility>

namespace SilhouetteStrokes {

namespace {

// Values one draw of the 15-bit generator can take.
constexpr int DrawValues = 32768;
// Interior points 15 .. n - 16 of a split stroke must be covered this often.
constexpr int RequiredCoverage = 2;
// Half a stroke's point count: indices closer than this to either end of a split stroke need no
// coverage.
constexpr int InteriorMargin = StrokePoints / 2;
// Below this |a + b| the offset direction is taken as undefined.
constexpr double VanishingOffset = 1e-12;

// The unit vector of perp(to - from); zero for a zero-length segment.
Tamb::Vec2d unit_perp(const Tamb::Vec2d& from, const Tamb::Vec2d& to) {
    // Turns the segment a quarter turn, (x, y) to (-y, x), and divides by its length; from (0,0)
    // to (3,4) this gives (-0.8, 0.6).
    const Tamb::Vec2d d = to - from;
    const double len = std::hypot(d[0], d[1]);
    // A NaN or infinite length also yields zero, so one bad point cannot spread NaN into a ribbon.
    if (!(len > 0.0) || !std::isfinite(len)) return {0.0, 0.0};
    return Tamb::Vec2d{-d[1], d[0]} / len;
}

} // namespace

// Packs the low 24 bits of index as red, green and blue bytes; 70000 gives (112, 17, 1). Higher
// bits are dropped, so indices 2^24 apart share a colour.
std::array<unsigned char, 3> id_color(std::size_t index) {
    return {static_cast<unsigned char>(index & 255), static_cast<unsigned char>((index >> 8) & 255),
            static_cast<unsigned char>((index >> 16) & 255)};
}

std::size_t decode_id(unsigned char red, unsigned char green, unsigned char blue) {
    // Inverse of id_color: 112 + 17 * 256 + 1 * 65536 = 70000.
    return static_cast<std::size_t>(blue) * 65536 + static_cast<std::size_t>(green) * 256 + red;
}

// Each pixel marks the point whose id it decodes as seen. Alpha is ignored, and an id at or past
// pointCount is skipped, so a stray colour never indexes past the result.
std::vector<int> visible_from_pixels(const std::vector<unsigned char>& rgba, std::size_t pointCount) {
    std::vector<int> visible(pointCount, 0);
    const std::size_t pixelCount = rgba.size() / 4;
    for (std::size_t p = 0; p < pixelCount; ++p) {
        const unsigned char* c = rgba.data() + 4 * p;
        // Pure white is read as no point.
        if (c[0] == 255 && c[1] == 255 && c[2] == 255) continue;
        const std::size_t index = decode_id(c[0], c[1], c[2]);
        if (index < pointCount) visible[index] = 1;
    }
    return visible;
}

// Works in place, left to right, on one flat sequence. When several lines are concatenated, a
// point at one line's end can be filled from a neighbour in the next line. The first and last
// entries never change, and a gap of two stays open (1 0 0 1 is left as is).
void fill_single_gaps(std::vector<int>& visible) {
    for (std::size_t i = 1; i + 1 < visible.size(); ++i)
        if (visible[i - 1] && visible[i + 1]) visible[i] = 1;
}

namespace {

// visible_runs, with the depth of every run point into depths when given.
std::vector<Tamb::Polyline2d> runs_of(const std::vector<Tamb::Polyline3d>& lines, const std::vector<int>& visible,
                                      const std::function<Tamb::Vec3d(const Tamb::Vec3d&)>& project,
                                      StrokeDepths* depths) {
    std::vector<Tamb::Polyline2d> strokes;
    if (depths) depths->clear();
    // index walks the flat visible array across all lines, so visible must follow the lines'
    // points in running order; an index past its end counts as hidden.
    std::size_t index = 0;
    for (const Tamb::Polyline3d& line : lines) {
        std::vector<Tamb::Polyline2d> runs;
        StrokeDepths runDepths;
        bool inRun = false;
        bool firstVisible = false;
        bool lastVisible = false;
        bool allVisible = true;
        for (std::size_t k = 0; k < line.points.size(); ++k, ++index) {
            const bool seen = index < visible.size() && visible[index] != 0;
            if (k == 0) firstVisible = seen;
            lastVisible = seen;
            // A hidden point ends the current run, so the next seen point opens a new run and a
            // new depth list.
            if (!seen) {
                allVisible = false;
                inRun = false;
                continue;
            }
            if (!inRun) {
                runs.emplace_back();
                runDepths.emplace_back();
            }
            inRun = true;
            const Tamb::Vec3d window = project(line.points[k]);
            runs.back().points.push_back(Tamb::Vec2d{window[0], window[1]});
            runDepths.back().push_back(window[2]);
        }
        // A closed line seen all round stays one closed run. Otherwise, when its first and last
        // points are both seen, the wrap-around stretch was split at index 0, so the last run is
        // joined in front of the first. Six points with visibility 1 1 0 1 1 1 give runs [0 1] and
        // [3 4 5], joined as [3 4 5 0 1]; the joined run stays open.
        if (line.closed && !runs.empty()) {
            if (allVisible) {
                runs.front().closed = true;
            } else if (firstVisible && lastVisible && runs.size() > 1) {
                Tamb::Polyline2d joined = std::move(runs.back());
                runs.pop_back();
                joined.points.insert(joined.points.end(), runs.front().points.begin(), runs.front().points.end());
                runs.front() = std::move(joined);
                std::vector<double> joinedDepths = std::move(runDepths.back());
                runDepths.pop_back();
                joinedDepths.insert(joinedDepths.end(), runDepths.front().begin(), runDepths.front().end());
                runDepths.front() = std::move(joinedDepths);
            }
        }
        for (Tamb::Polyline2d& run : runs) strokes.push_back(std::move(run));
        if (depths)
            for (std::vector<double>& d : runDepths) depths->push_back(std::move(d));
    }
    return strokes;
}

// One Polyline2d::smooth pass on values that go with a polyline's points.
void smooth_values(std::vector<double>& values, bool closed, double w) {
    const std::size_t count = values.size();
    if (count == 0) return;
    // Reads from a copy, so every new value uses the old neighbours and not ones already changed
    // in this pass.
    const std::vector<double> old = values;
    const double side = (1.0 - w) / 2.0;
    // Open lists keep their end values and closed ones wrap; with w = 0.5 the open list 0, 4, 0
    // becomes 0, 2, 0. A one-element open list gets first 1 and end 0 and is left as is.
    const std::size_t first = closed ? 0 : 1;
    const std::size_t end = closed ? count : count - 1;
    for (std::size_t i = first; i < end; ++i)
        values[i] = w * old[i] + side * (old[(i + 1) % count] + old[(i + count - 1) % count]);
}

// Values that go with the points of polyline, carried along its resampling to
// n points.
void resample_values(const Tamb::Polyline2d& polyline, std::vector<double>& values, int n) {
    // A depth list out of step with its polyline is left untouched rather than misread.
    if (values.size() != polyline.points.size())
        return;
    const std::vector<Tamb::ResampleStep> steps = Tamb::resampleSteps(polyline, n);
    if (steps.empty())
        return;
    std::vector<double> v = values;
    // A closed polyline's last segment returns to its first point, so the first value is repeated
    // to give that segment its end value.
    if (polyline.closed)
        v.push_back(v.front());
    std::vector<double> result;
    result.reserve(steps.size());
    for (const Tamb::ResampleStep& s : steps)
        result.push_back(Tamb::resampledValue(v, s));
    values = std::move(result);
}

} // namespace

std::vector<Tamb::Polyline2d> visible_runs(const std::vector<Tamb::Polyline3d>& lines,
                                           const std::vector<int>& visible,
                                           const std::function<Tamb::Vec2d(const Tamb::Vec3d&)>& project) {
    return runs_of(
        lines, visible,
        [&](const Tamb::Vec3d& point) {
            const Tamb::Vec2d window = project(point);
            return Tamb::Vec3d{window[0], window[1], 0.0};
        },
        nullptr);
}

std::vector<Tamb::Polyline2d> visible_runs(const std::vector<Tamb::Polyline3d>& lines,
                                           const std::vector<int>& visible,
                                           const std::function<Tamb::Vec3d(const Tamb::Vec3d&)>& project,
                                           StrokeDepths& depths) {
    return runs_of(lines, visible, project, &depths);
}

namespace {

void drop_short(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths* depths, double minLength) {
    std::vector<Tamb::Polyline2d> kept;
    StrokeDepths keptDepths;
    kept.reserve(strokes.size());
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        // Only strictly longer strokes stay; a NaN length fails the test and is dropped.
        if (!(strokes[i].length() > minLength)) continue;
        kept.push_back(std::move(strokes[i]));
        if (depths) keptDepths.push_back(std::move((*depths)[i]));
    }
    strokes = std::move(kept);
    if (depths) *depths = std::move(keptDepths);
}

void smooth(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths* depths) {
    for (std::size_t i = 0; i < strokes.size(); ++i)
        for (int pass = 0; pass < SmoothingPasses; ++pass) {
            // Depths are smoothed with the stroke's own closed flag, pass for pass, so they stay
            // aligned with the points.
            if (depths) smooth_values((*depths)[i], strokes[i].closed, SmoothingWeight);
            strokes[i].smooth(SmoothingWeight);
        }
}

void resample(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths* depths, double spacing) {
    // A zero, negative or NaN spacing leaves every stroke as it is.
    if (!(spacing > 0.0)) return;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        Tamb::Polyline2d& stroke = strokes[i];
        // Gives floor(length / spacing) + 1 points: a length of 95 with spacing 10 gives 10
        // points.
        const double steps = std::floor(stroke.length() / spacing);
        // A count that cannot be an int would be a corrupt line, not a stroke.
        if (!std::isfinite(steps) || steps >= static_cast<double>(INT_MAX)) continue;
        const int n = static_cast<int>(steps) + 1;
        // The depths walk the points as they were before the stroke's own resampling.
        if (depths) resample_values(stroke, (*depths)[i], n);
        Tamb::resamplePolyline(stroke, n);
    }
}

} // namespace

void drop_short_strokes(std::vector<Tamb::Polyline2d>& strokes, double minLength) {
    drop_short(strokes, nullptr, minLength);
}

void drop_short_strokes(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths& depths, double minLength) {
    // Resizing first makes every stroke index valid in depths: missing lists become empty and
    // extra ones are cut off.
    depths.resize(strokes.size());
    drop_short(strokes, &depths, minLength);
}

void smooth_strokes(std::vector<Tamb::Polyline2d>& strokes) {
    smooth(strokes, nullptr);
}

void smooth_strokes(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths& depths) {
    depths.resize(strokes.size());
    smooth(strokes, &depths);
}

void resample_strokes(std::vector<Tamb::Polyline2d>& strokes, double spacing) {
    resample(strokes, nullptr, spacing);
}

void resample_strokes(std::vector<Tamb::Polyline2d>& strokes, StrokeDepths& depths, double spacing) {
    depths.resize(strokes.size());
    resample(strokes, &depths, spacing);
}

int draw_start(int range, const std::function<int()>& draw) {
    // range must be positive. Up to 32768, one draw modulo range is used. Wider ranges combine two
    // 15-bit draws into one value below 2^30 before the modulo, so starts past 32767 can be
    // reached.
    if (range <= DrawValues) return draw() % range;
    const long long wide = static_cast<long long>(draw()) * DrawValues + draw();
    return static_cast<int>(wide % range);
}

namespace {

std::vector<Tamb::Polyline2d> split_random(const std::vector<Tamb::Polyline2d>& strokes,
                                           const std::function<int()>& draw, StrokeDepths* depths) {
    std::vector<Tamb::Polyline2d> result;
    StrokeDepths resultDepths;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const Tamb::Polyline2d& stroke = strokes[i];
        const int n = static_cast<int>(stroke.points.size());
        // A depth list out of step with its stroke (never made by these
        // stages) is read as all zeros rather than past its end.
        std::vector<double> depth;
        if (depths) {
            depth = (*depths)[i];
            depth.resize(stroke.points.size(), 0.0);
        }
        // Strokes of at most StrokePoints points pass through whole, depths included.
        if (n <= StrokePoints) {
            result.push_back(stroke);
            if (depths) resultDepths.push_back(std::move(depth));
            continue;
        }
        std::vector<int> coverage(static_cast<std::size_t>(n), 0);
        // Interior points still below the required coverage.
        int missing = RequiredCoverage * (n - 2 * InteriorMargin);
        // An open stroke's start stays below n - StrokePoints, so a piece never runs past the last
        // point. A closed stroke may start anywhere and wrap through index 0.
        const int range = stroke.closed ? n : n - StrokePoints;
        while (missing > 0) {
            const int start = draw_start(range, draw);
            Tamb::Polyline2d piece;
            std::vector<double> pieceDepth;
            piece.points.reserve(StrokePoints);
            for (int j = 0; j < StrokePoints; ++j) {
                // A piece is StrokePoints consecutive stroke points, taken modulo n for a closed
                // stroke's wrap; pieces may overlap freely.
                const int k = (start + j) % n;
                piece.points.push_back(stroke.points[static_cast<std::size_t>(k)]);
                if (depths) pieceDepth.push_back(depth[static_cast<std::size_t>(k)]);
                int& count = coverage[static_cast<std::size_t>(k)];
                if (k >= InteriorMargin && k <= n - 1 - InteriorMargin && count < RequiredCoverage) --missing;
                ++count;
            }
            result.push_back(std::move(piece));
            if (depths) resultDepths.push_back(std::move(pieceDepth));
        }
    }
    if (depths) *depths = std::move(resultDepths);
    return result;
}

} // namespace

std::vector<Tamb::Polyline2d> split_random_strokes(const std::vector<Tamb::Polyline2d>& strokes,
                                                   const std::function<int()>& draw) {
    return split_random(strokes, draw, nullptr);
}

std::vector<Tamb::Polyline2d> split_random_strokes(const std::vector<Tamb::Polyline2d>& strokes,
                                                   const std::function<int()>& draw, StrokeDepths& depths) {
    depths.resize(strokes.size());
    return split_random(strokes, draw, &depths);
}

std::vector<std::vector<Tamb::Vec2d>> make_ribbons(const std::vector<Tamb::Polyline2d>& strokes) {
    std::vector<std::vector<Tamb::Vec2d>> ribbons;
    ribbons.reserve(strokes.size());
    for (const Tamb::Polyline2d& stroke : strokes) {
        const std::vector<Tamb::Vec2d>& p = stroke.points;
        const std::size_t n = p.size();
        // An empty stroke still gets an empty ribbon, so ribbons stay index-aligned with strokes.
        if (n == 0) {
            ribbons.emplace_back();
            continue;
        }
        std::vector<Tamb::Vec2d> ribbon;
        ribbon.reserve(2 * n);
        // Nearest index on each side at another position (n when none), so
        // zero-length segments are stepped over; equal neighbours share it.
        std::vector<std::size_t> before(n, n);
        std::vector<std::size_t> after(n, n);
        // Equal points are stepped over: for points A, A, B (n = 3), before is (3, 3, 1) and after
        // is (2, 2, 3).
        for (std::size_t k = 1; k < n; ++k) before[k] = p[k - 1] != p[k] ? k - 1 : before[k - 1];
        for (std::size_t k = n - 1; k-- > 0;) after[k] = p[k + 1] != p[k] ? k + 1 : after[k + 1];
        Tamb::Vec2d previousW{0.0, 0.0};
        for (std::size_t k = 0; k < n; ++k) {
            const Tamb::Vec2d a = before[k] < n ? unit_perp(p[before[k]], p[k]) : Tamb::Vec2d{0.0, 0.0};
            const Tamb::Vec2d b = after[k] < n ? unit_perp(p[k], p[after[k]]) : Tamb::Vec2d{0.0, 0.0};
            // The sum of the incoming and outgoing unit normals gives the bisecting direction, and
            // w has length RibbonHalfWidth along it. On the straight stroke (0,0), (10,0), (20,0)
            // both normals are (0,1), the sum is (0,2) and w is RibbonHalfWidth * (0,1).
            const Tamb::Vec2d sum = a + b;
            const double sumLength = Tamb::length(sum);
            Tamb::Vec2d w{0.0, 0.0};
            // When the normals cancel, as at a full reversal, the previous point's offset is
            // reused; failing that, whichever single normal exists is used. A stroke whose points
            // all coincide keeps w zero and gets a ribbon of zero width.
            if (sumLength >= VanishingOffset)
                w = RibbonHalfWidth / sumLength * sum;
            else if (Tamb::lengthSquared(previousW) > 0.0)
                w = previousW;
            else if (Tamb::lengthSquared(a) > 0.0)
                w = RibbonHalfWidth * a;
            else if (Tamb::lengthSquared(b) > 0.0)
                w = RibbonHalfWidth * b;
            previousW = w;
            ribbon.push_back(p[k] - w);
            ribbon.push_back(p[k] + w);
        }
        ribbons.push_back(std::move(ribbon));
    }
    return ribbons;
}

} // namespace SilhouetteStrokes
