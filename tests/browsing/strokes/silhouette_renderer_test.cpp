// The stroke stages of the brush-stroke renderer, without OpenGL: id colours,
// visibility from a read-back, visible runs, the short-run filter, resampling,
// the random 30-point strokes and the ribbons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "browsing/strokes/silhouette_strokes.h"
#include "util/random.h"

namespace {

using Tamb::Polyline2d;
using Tamb::Polyline3d;
using Tamb::Vec2d;
using Tamb::Vec3d;
namespace S = SilhouetteStrokes;

// "1011" -> {1, 0, 1, 1}
std::vector<int> flags(const std::string& pattern) {
    std::vector<int> v;
    for (const char c : pattern) v.push_back(c == '1' ? 1 : 0);
    return v;
}

// Points (i, 0, 0) for i = first .. first + count - 1.
Polyline3d line_of(int first, int count, bool closed) {
    Polyline3d line;
    for (int i = 0; i < count; ++i) line.points.push_back({static_cast<double>(first + i), 0.0, 0.0});
    line.closed = closed;
    return line;
}

// Window x of each point, which the identity-like projection below takes from
// the world x: the point's running index in these fixtures.
std::vector<int> xs(const Polyline2d& stroke) {
    std::vector<int> v;
    for (const Vec2d& p : stroke.points) v.push_back(static_cast<int>(p[0]));
    return v;
}

Vec2d drop_z(const Vec3d& p) {
    return {p[0], p[1]};
}

Polyline2d straight(int count, double step, bool closed = false) {
    Polyline2d stroke;
    for (int i = 0; i < count; ++i) stroke.points.push_back({step * i, 0.0});
    stroke.closed = closed;
    return stroke;
}

// A fixed sequence of draws, repeated when exhausted.
struct ScriptedDraws {
    std::vector<int> values;
    std::size_t next = 0;
    int operator()() { return values[next++ % values.size()]; }
};

TEST(SilhouetteIds, ColoursRoundTripAndWhiteIsNoPoint) {
    struct Case {
        std::size_t index;
        unsigned char r, g, b;
    };
    const Case cases[] = {
        {0, 0, 0, 0},          {255, 255, 0, 0},          {256, 0, 1, 0},
        {65536, 0, 0, 1},      {16777214, 254, 255, 255}, {0x123456, 0x56, 0x34, 0x12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const auto rgb = S::id_color(c.index);
        EXPECT_EQ(rgb[0], c.r);
        EXPECT_EQ(rgb[1], c.g);
        EXPECT_EQ(rgb[2], c.b);
        EXPECT_EQ(S::decode_id(rgb[0], rgb[1], rgb[2]), c.index);
    }
    EXPECT_EQ(S::decode_id(255, 255, 255), S::MaxIdPoints);
}

TEST(SilhouetteIds, VisibilityFromPixelsSkipsWhiteOutOfRangeAndPartialPixels) {
    std::vector<unsigned char> rgba = {
        2,   0,   0,   7,   // point 2 (alpha ignored)
        255, 255, 255, 0,   // background
        0,   1,   0,   255, // point 256: beyond the 5 points, ignored
        0,   0,   0,   255, // point 0
        2,   0,   0,   255, // point 2 again
        4,   0,   0,        // a partial pixel is no pixel
    };
    EXPECT_EQ(S::visible_from_pixels(rgba, 5), flags("10100"));
    EXPECT_EQ(S::visible_from_pixels({}, 3), flags("000"));
    EXPECT_TRUE(S::visible_from_pixels(rgba, 0).empty());
}

TEST(SilhouetteIds, OnlySingleGapsAreFilled) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},           {"1", "1"},         {"10", "10"},         {"101", "111"},
        {"1001", "1001"},   {"10101", "11111"}, {"0101010", "0111110"}, {"110011", "110011"},
        {"010", "010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        std::vector<int> v = flags(c.in);
        S::fill_single_gaps(v);
        EXPECT_EQ(v, flags(c.out));
    }
}

TEST(SilhouetteRuns, RunsFollowVisibilityAndJoinAcrossTheStartOfClosedLines) {
    struct Run {
        std::vector<int> x;
        bool closed;
    };
    struct Case {
        const char* name;
        std::vector<Polyline3d> lines;
        const char* visible;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {"open, all visible", {line_of(0, 4, false)}, "1111", {{{0, 1, 2, 3}, false}}},
        {"open, hidden middle", {line_of(0, 5, false)}, "11011", {{{0, 1}, false}, {{3, 4}, false}}},
        {"open, all hidden", {line_of(0, 3, false)}, "000", {}},
        {"closed, all visible", {line_of(0, 4, true)}, "1111", {{{0, 1, 2, 3}, true}}},
        {"closed, hidden in two places",
         {line_of(0, 8, true)},
         "11010111",
         {{{5, 6, 7, 0, 1}, false}, {{3}, false}}},
        {"closed, last point hidden", {line_of(0, 5, true)}, "11110", {{{0, 1, 2, 3}, false}}},
        {"closed, first point hidden", {line_of(0, 5, true)}, "01101", {{{1, 2}, false}, {{4}, false}}},
        {"closed, single visible point", {line_of(0, 1, true)}, "1", {{{0}, true}}},
        {"running index across lines",
         {line_of(0, 3, false), Polyline3d{}, line_of(3, 2, true)},
         "00011",
         {{{3, 4}, true}}},
        {"runs end at line boundaries", {line_of(0, 2, false), line_of(2, 2, false)}, "1111",
         {{{0, 1}, false}, {{2, 3}, false}}},
        {"fewer flags than points", {line_of(0, 4, false)}, "11", {{{0, 1}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Polyline2d> runs = S::visible_runs(c.lines, flags(c.visible), drop_z);
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(xs(runs[i]), c.runs[i].x) << "run " << i;
            EXPECT_EQ(runs[i].closed, c.runs[i].closed) << "run " << i;
        }
    }
}

TEST(SilhouetteRuns, RunsNoLongerThanTheMinimumAreDropped) {
    Polyline2d triangle;
    triangle.points = {{0.0, 0.0}, {3.0, 0.0}, {3.0, 4.0}};
    Polyline2d closedTriangle = triangle;
    closedTriangle.closed = true;
    std::vector<Polyline2d> strokes = {straight(3, 1.0), triangle, straight(1, 1.0), closedTriangle,
                                       straight(2, 8.0)};
    // Lengths 2, 7, 0, 12 and 8; the minimum itself is too short.
    S::drop_short_strokes(strokes, 7.0);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_TRUE(strokes[0].closed);
    EXPECT_EQ(strokes[1].points.size(), 2u);
}

TEST(SilhouetteRuns, ResamplingGivesOnePointPerSpacingPlusOne) {
    struct Case {
        const char* name;
        Polyline2d stroke;
        double spacing;
        std::size_t points;
    };
    const Case cases[] = {
        {"open, length 10", straight(3, 5.0), 1.0, 11},
        {"open, length 10, spacing 3", straight(3, 5.0), 3.0, 4},
        {"closed square of perimeter 8", Polyline2d{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true}, 1.0, 9},
        {"zero spacing leaves the stroke", straight(3, 5.0), 0.0, 3},
        {"zero length leaves the stroke", Polyline2d{{{1, 1}, {1, 1}}, false}, 1.0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Polyline2d> strokes = {c.stroke};
        S::resample_strokes(strokes, c.spacing);
        EXPECT_EQ(strokes[0].points.size(), c.points);
        EXPECT_EQ(strokes[0].closed, c.stroke.closed);
    }
}

TEST(SilhouetteRuns, SmoothingKeepsOpenEndsAndFlattensAZigzag) {
    Polyline2d zigzag;
    for (int i = 0; i < 9; ++i) zigzag.points.push_back({double(i), i % 2 ? 1.0 : -1.0});
    std::vector<Polyline2d> strokes = {zigzag};
    S::smooth_strokes(strokes);
    EXPECT_EQ(strokes[0].points.front(), zigzag.points.front());
    EXPECT_EQ(strokes[0].points.back(), zigzag.points.back());
    // Each pass with weight 0.5 turns an interior alternation of +-a into 0,
    // but the fixed ends feed it back; three passes must leave the middle small.
    EXPECT_LT(std::abs(strokes[0].points[4][1]), 0.2);
}

// The starts of the split strokes: the index in stroke of each piece's first point.
std::vector<int> starts_of(const std::vector<Polyline2d>& pieces, const Polyline2d& stroke) {
    std::vector<int> starts;
    for (const Polyline2d& piece : pieces) {
        int found = -1;
        for (std::size_t k = 0; k < stroke.points.size(); ++k)
            if (stroke.points[k] == piece.points.front()) found = static_cast<int>(k);
        starts.push_back(found);
    }
    return starts;
}

TEST(SilhouetteStrokesSplit, ScriptedStartsGiveExactPieces) {
    struct Case {
        const char* name;
        Polyline2d stroke;
        std::vector<int> draws;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {"30 points stay whole", straight(30, 1.0), {5}, {0}},
        {"30 closed points stay whole", straight(30, 1.0, true), {5}, {0}},
        // One possible start (0) and one interior point (15): two pieces.
        {"31 points", straight(31, 1.0), {12345, 77}, {0, 0}},
        // Starts mod 10; every piece covers the interior 15 .. 24.
        {"40 open points", straight(40, 1.0), {0, 19, 5}, {0, 9}},
        {"40 open points, late cover", straight(40, 1.0), {3, 3, 22, 0}, {3, 3}},
        // Starts mod 30; interior 15 .. 44: a piece from 0 or 29 covers half.
        {"60 open points, three pieces", straight(60, 1.0), {0, 59, 15, 3}, {0, 29, 15}},
        // Starts mod 35, wrapping past the end: 30 covers 30..34, 0..24.
        {"35 closed points wrap", straight(35, 1.0, true), {30, 65}, {30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDraws draws{c.draws};
        const std::vector<Polyline2d> pieces = S::split_random_strokes({c.stroke}, std::ref(draws));
        EXPECT_EQ(starts_of(pieces, c.stroke), c.starts);
        const std::size_t n = c.stroke.points.size();
        for (const Polyline2d& piece : pieces) {
            if (n <= 30) {
                EXPECT_EQ(piece.points, c.stroke.points);
                EXPECT_EQ(piece.closed, c.stroke.closed);
                continue;
            }
            ASSERT_EQ(piece.points.size(), 30u);
            EXPECT_FALSE(piece.closed);
            const int start = starts_of({piece}, c.stroke)[0];
            for (std::size_t j = 0; j < 30; ++j)
                EXPECT_EQ(piece.points[j], c.stroke.points[(start + j) % n]) << "point " << j;
        }
    }
}

TEST(SilhouetteStrokesSplit, SeededSplitsCoverEveryInteriorPointTwiceAndEnd) {
    // 70000 open points need starts beyond one 15-bit draw (an endless loop
    // with a single draw mod n - 30); 40000 closed ones likewise.
    const struct {
        int n;
        bool closed;
    } cases[] = {{31, false}, {64, true}, {200, false}, {997, true}, {40000, true}, {70000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.closed ? " closed" : " open"));
        const Polyline2d stroke = straight(c.n, 1.0, c.closed);
        Tamb::srand(20);
        const std::vector<Polyline2d> pieces = S::split_random_strokes({stroke}, [] { return Tamb::rand(); });
        std::vector<int> coverage(static_cast<std::size_t>(c.n), 0);
        for (const Polyline2d& piece : pieces) {
            ASSERT_EQ(piece.points.size(), 30u);
            ASSERT_FALSE(piece.closed);
            // Points are (index, 0): consecutive modulo n.
            const int start = static_cast<int>(piece.points[0][0]);
            if (!c.closed) {
                ASSERT_LT(start, c.n - 30);
            }
            for (int j = 0; j < 30; ++j) {
                const int k = (start + j) % c.n;
                ASSERT_EQ(piece.points[static_cast<std::size_t>(j)][0], double(k));
                ++coverage[static_cast<std::size_t>(k)];
            }
        }
        int leastInterior = 1 << 30;
        for (int k = 15; k <= c.n - 16; ++k) leastInterior = std::min(leastInterior, coverage[static_cast<std::size_t>(k)]);
        EXPECT_GE(leastInterior, 2);
        // The loop stops as soon as the last interior point reaches two.
        EXPECT_EQ(leastInterior, 2);
    }
}

TEST(SilhouetteStrokesSplit, WideRangesCombineTwoDraws) {
    ScriptedDraws maxDraws{{32767}};
    EXPECT_EQ(S::draw_start(40000, std::ref(maxDraws)), (32767 * 32768 + 32767) % 40000);
    ScriptedDraws oneDraw{{32767, 5}};
    EXPECT_EQ(S::draw_start(32768, std::ref(oneDraw)), 32767);
    EXPECT_EQ(S::draw_start(7, std::ref(oneDraw)), 5);
    EXPECT_EQ(S::draw_start(1, std::ref(oneDraw)), 0);
}

TEST(SilhouetteRibbons, TwoPointsPerStrokePointFiveOnEitherSideNeverNaN) {
    struct Case {
        const char* name;
        Polyline2d stroke;
        double halfWidth; // expected distance of both pair points from p_k
    };
    const Case cases[] = {
        {"straight", straight(4, 2.0), 5.0},
        {"right angle", Polyline2d{{{0, 0}, {4, 0}, {4, 4}}, false}, 5.0},
        {"turning back", Polyline2d{{{0, 0}, {4, 0}, {0, 0}}, false}, 5.0},
        {"repeated points", Polyline2d{{{0, 0}, {0, 0}, {3, 0}, {3, 0}, {3, 4}}, false}, 5.0},
        {"closed flag plays no part", Polyline2d{{{0, 0}, {4, 0}, {4, 4}}, true}, 5.0},
        {"one point", Polyline2d{{{2, 3}}, false}, 0.0},
        {"all at one place", Polyline2d{{{2, 3}, {2, 3}}, false}, 0.0},
        {"no point", Polyline2d{}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ribbons = S::make_ribbons({c.stroke});
        ASSERT_EQ(ribbons.size(), 1u);
        const std::vector<Vec2d>& ribbon = ribbons[0];
        ASSERT_EQ(ribbon.size(), 2 * c.stroke.points.size());
        for (std::size_t k = 0; k < c.stroke.points.size(); ++k) {
            const Vec2d& p = c.stroke.points[k];
            const Vec2d& left = ribbon[2 * k];
            const Vec2d& right = ribbon[2 * k + 1];
            ASSERT_TRUE(std::isfinite(left[0]) && std::isfinite(left[1]) && std::isfinite(right[0]) &&
                        std::isfinite(right[1]))
                << "pair " << k;
            EXPECT_NEAR(Tamb::length(left - p), c.halfWidth, 1e-12) << "pair " << k;
            EXPECT_NEAR(Tamb::length(right - p), c.halfWidth, 1e-12) << "pair " << k;
            EXPECT_NEAR(Tamb::length(0.5 * (left + right) - p), 0.0, 1e-12) << "pair " << k;
        }
    }
}

TEST(SilhouetteRibbons, OffsetsArePerpendicularAndBisectCorners) {
    // perp(x, y) = (-y, x): a stroke along +x puts its first point at y - 5.
    const auto straightRibbon = S::make_ribbons({straight(3, 1.0)})[0];
    EXPECT_EQ(straightRibbon[0], (Vec2d{0.0, -5.0}));
    EXPECT_EQ(straightRibbon[1], (Vec2d{0.0, 5.0}));
    EXPECT_EQ(straightRibbon[5], (Vec2d{2.0, 5.0}));

    // At a right angle from +x to +y the offset lies on the bisector.
    const auto corner = S::make_ribbons({Polyline2d{{{0, 0}, {4, 0}, {4, 4}}, false}})[0];
    const double d = 5.0 / std::sqrt(2.0);
    EXPECT_NEAR(corner[2][0], 4.0 + d, 1e-12);
    EXPECT_NEAR(corner[2][1], -d, 1e-12);

    // Turning back: the tip keeps the previous offset; repeated points take
    // the direction of the nearest segment.
    const auto back = S::make_ribbons({Polyline2d{{{0, 0}, {4, 0}, {0, 0}}, false}})[0];
    EXPECT_EQ(back[2], (Vec2d{4.0, -5.0}));
    const auto repeated = S::make_ribbons({Polyline2d{{{0, 0}, {0, 0}, {3, 0}}, false}})[0];
    EXPECT_EQ(repeated[0], (Vec2d{0.0, -5.0}));
    EXPECT_EQ(repeated[2], (Vec2d{0.0, -5.0}));
}

} // namespace

namespace {

// A window depth that is affine in the window point: every stage combines
// points with weights (smoothing, arc-length resampling) or copies them
// (filtering, joining, splitting), so a depth kept in step with its point
// stays this function of it.
double affine_depth(const Vec2d& p) {
    return 0.25 + 0.001 * p[0] - 0.0005 * p[1];
}

// Lines whose projection (x, y from the world x, y) gives curved, closed,
// joined and short runs.
std::vector<Polyline3d> depth_fixture_lines() {
    std::vector<Polyline3d> lines;
    Polyline3d circle;
    for (int k = 0; k < 90; ++k)
        circle.points.push_back({200.0 + 80.0 * std::cos(k * 0.0698), 150.0 + 60.0 * std::sin(k * 0.0698), 0.0});
    circle.closed = true;
    lines.push_back(circle);
    // Hidden in its middle below: its last and first runs are joined.
    Polyline3d ring = circle;
    for (Vec3d& p : ring.points) p[0] += 300.0;
    lines.push_back(ring);
    Polyline3d wave;
    for (int k = 0; k < 120; ++k) wave.points.push_back({10.0 + 4.0 * k, 400.0 + 30.0 * std::sin(0.2 * k), 0.0});
    lines.push_back(wave);
    // Too short to stay.
    Polyline3d stub;
    stub.points = {{5.0, 5.0, 0.0}, {6.0, 5.0, 0.0}};
    lines.push_back(stub);
    return lines;
}

} // namespace

TEST(SilhouetteStrokeDepths, StagesWithDepthsGiveTheSameStrokesAndDepthsInStep) {
    const std::vector<Polyline3d> lines = depth_fixture_lines();
    std::vector<int> visible;
    for (const Polyline3d& line : lines) visible.insert(visible.end(), line.points.size(), 1);
    // The second circle's points 30 .. 50 are hidden; the wave's 60 .. 61 too.
    for (int k = 30; k <= 50; ++k) visible[static_cast<std::size_t>(90 + k)] = 0;
    visible[180 + 60] = visible[180 + 61] = 0;
    const double size = 640.0 + 480.0;

    // The same seeded draws for both, counted.
    int plainDraws = 0, depthDraws = 0;
    Tamb::srand(5);
    std::vector<Polyline2d> plain = S::visible_runs(lines, visible, drop_z);
    S::drop_short_strokes(plain, S::MinRunLengthPerSize * size);
    S::smooth_strokes(plain);
    S::resample_strokes(plain, S::SpacingPerSize * size);
    plain = S::split_random_strokes(plain, [&] { return ++plainDraws, Tamb::rand(); });

    Tamb::srand(5);
    S::StrokeDepths depths;
    std::vector<Polyline2d> strokes = S::visible_runs(
        lines, visible, [](const Vec3d& p) { return Vec3d{p[0], p[1], affine_depth(drop_z(p))}; }, depths);
    S::drop_short_strokes(strokes, depths, S::MinRunLengthPerSize * size);
    S::smooth_strokes(strokes, depths);
    S::resample_strokes(strokes, depths, S::SpacingPerSize * size);
    strokes = S::split_random_strokes(strokes, [&] { return ++depthDraws, Tamb::rand(); }, depths);

    ASSERT_EQ(strokes.size(), plain.size());
    ASSERT_GT(strokes.size(), 3u) << "the fixture gives split strokes";
    ASSERT_EQ(depths.size(), strokes.size());
    EXPECT_EQ(depthDraws, plainDraws) << "the same draws";
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        SCOPED_TRACE("stroke " + std::to_string(i));
        EXPECT_EQ(strokes[i].points, plain[i].points) << "window points exactly as without depths";
        EXPECT_EQ(strokes[i].closed, plain[i].closed);
        ASSERT_EQ(depths[i].size(), strokes[i].points.size());
        for (std::size_t k = 0; k < depths[i].size(); ++k)
            ASSERT_NEAR(depths[i][k], affine_depth(strokes[i].points[k]), 1e-9) << "point " << k;
    }
}

TEST(SilhouetteStrokeDepths, ClosedStrokesResampleTheirDepthsAroundTheClosingSegment) {
    // A closed square resampled: the points on the closing segment take
    // depths between the last and the first point's (no smoothing, which
    // would shrink the square to a few points).
    Polyline2d square;
    square.points = {{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}, {0.0, 100.0}};
    square.closed = true;
    std::vector<Polyline2d> strokes{square};
    S::StrokeDepths depths{{affine_depth(square.points[0]), affine_depth(square.points[1]),
                            affine_depth(square.points[2]), affine_depth(square.points[3])}};
    S::resample_strokes(strokes, depths, 7.0);
    ASSERT_EQ(depths[0].size(), strokes[0].points.size());
    ASSERT_GT(depths[0].size(), 40u);
    for (std::size_t k = 0; k < depths[0].size(); ++k)
        EXPECT_NEAR(depths[0][k], affine_depth(strokes[0].points[k]), 1e-9) << "point " << k;
}
