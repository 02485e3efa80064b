/*
 * These tests cover ThinPlateSpline2D, used in a fixed order: fit takes the centres, solve takes
 * one value per centre and reports whether the system could be solved, and eval reads the result.
 * weights() holds one kernel weight per centre followed by three affine coefficients for x, y and
 * the constant. The tests check interpolation and side conditions, exact reproduction of planes,
 * and repeated solves on one fit. They also check size errors and singular inputs. They compare
 * against an extended-precision elimination of the unscaled system on strokes in window-pixel
 * coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tests/util/thrown_message.h"
#include "util/random.h"
#include "util/thin_plate_spline.h"

using Tamb::ThinPlateSpline2D;
using Tamb::Vec2d;

namespace {

// values[i] belongs to centres[i]; the sets with more values than centres are built inline, not as
// CentreSet.
struct CentreSet {
    std::string name;
    std::vector<Vec2d> centres;
    std::vector<double> values;
};

// Centre sets like the callers': a few scattered points, a seeded cloud, and
// a stroke in window pixels with offset points on both sides.
std::vector<CentreSet> regularSets() {
    std::vector<CentreSet> sets;
    sets.push_back({"five scattered", {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0.3, 0.6}}, {1, -2, 0.5, 3, 0}});

    // Seeding first makes the cloud the same on every run, so a failure can be reproduced.
    Tamb::srand(11);
    CentreSet cloud{"seeded cloud", {}, {}};
    for (int i = 0; i < 30; ++i) {
        cloud.centres.push_back({Tamb::rand() / 327.67, Tamb::rand() / 327.67});
        cloud.values.push_back(Tamb::rand() / 32767.0 - 0.5);
    }
    sets.push_back(cloud);

    CentreSet stroke{"pixel stroke", {}, {}};
    // There are 34 points on an arc of radii 250 and 180 around (400, 300), each with centres 15
    // pixels in and out along the radial direction, valued -1, 0 and +1 by side: 102 centres in
    // all.
    for (int i = 0; i < 34; ++i) {
        const double a = 0.1 * i;
        const Vec2d p(400 + 250 * std::cos(a), 300 + 180 * std::sin(a));
        const Vec2d normal(std::cos(a), std::sin(a));
        for (int side = -1; side <= 1; ++side) {
            stroke.centres.push_back(p + 15.0 * side * normal);
            stroke.values.push_back(side);
        }
    }
    sets.push_back(stroke);
    return sets;
}

TEST(ThinPlateSpline2D, InterpolatesAtTheCentres) {
    for (const auto& set : regularSets()) {
        SCOPED_TRACE(set.name);
        ThinPlateSpline2D s;
        s.fit(set.centres);
        EXPECT_FALSE(s.isSolved());
        ASSERT_TRUE(s.solve(set.values));
        EXPECT_TRUE(s.isSolved());
        // The weights are n kernel weights plus the x, y and constant coefficients.
        ASSERT_EQ(s.weights().size(), set.centres.size() + 3);
        for (std::size_t i = 0; i < set.centres.size(); ++i)
            EXPECT_NEAR(s.eval(set.centres[i]), set.values[i], 1e-8) << "centre " << i;
        // The side conditions hold.
        double sum = 0, sumX = 0, sumY = 0;
        for (std::size_t i = 0; i < set.centres.size(); ++i) {
            sum += s.weights()[i];
            sumX += s.weights()[i] * set.centres[i][0];
            sumY += s.weights()[i] * set.centres[i][1];
        }
        EXPECT_NEAR(sum, 0.0, 1e-9);
        EXPECT_NEAR(sumX, 0.0, 1e-6);
        EXPECT_NEAR(sumY, 0.0, 1e-6);
    }
}

TEST(ThinPlateSpline2D, ReproducesPlanes) {
    const double a = 0.5, b = -2, c = 3;
    for (const auto& set : regularSets()) {
        SCOPED_TRACE(set.name);
        std::vector<double> plane;
        for (const Vec2d& p : set.centres) plane.push_back(a * p[0] + b * p[1] + c);
        ThinPlateSpline2D s;
        s.fit(set.centres);
        ASSERT_TRUE(s.solve(plane));
        const auto& w = s.weights();
        const std::size_t n = set.centres.size();
        // A plane is reproduced by the affine part alone, so every kernel weight must be zero and
        // w[n], w[n + 1], w[n + 2] must be a, b and c.
        for (std::size_t i = 0; i < n; ++i) EXPECT_NEAR(w[i], 0.0, 1e-9);
        EXPECT_NEAR(w[n], a, 1e-9);
        EXPECT_NEAR(w[n + 1], b, 1e-9);
        EXPECT_NEAR(w[n + 2], c, 1e-6);
        // The probes lie far outside the centres; the tolerance grows with |x| because the x term
        // dominates there (1000 * 0.5 at the second probe).
        for (const Vec2d& p : {Vec2d(-7, 3), Vec2d(1000, -20), Vec2d(0.25, 0.75)})
            EXPECT_NEAR(s.eval(p), a * p[0] + b * p[1] + c, 1e-6 * (1 + std::abs(p[0])));
    }
}

TEST(ThinPlateSpline2D, ReadsOnlyOneValuePerCentreAndResolves) {
    const std::vector<Vec2d> centres = {{0, 0}, {2, 0}, {0, 2}, {1, 1.5}};
    ThinPlateSpline2D exact, extra;
    exact.fit(centres);
    extra.fit(centres);
    // Both solvers start from one fit, but extra is first solved with other values, so its
    // equality with exact below shows that a second solve keeps nothing from the first.
    ASSERT_TRUE(exact.solve({1, 2, 3, 4}));
    ASSERT_TRUE(extra.solve({9, 9, 9, 9}));
    // Same centres, new values: no new fit needed; the surplus is ignored.
    ASSERT_TRUE(extra.solve({1, 2, 3, 4, 100, -100}));
    EXPECT_EQ(exact.weights(), extra.weights());
    // A new fit drops the solved state even when the centres are the same.
    extra.fit(centres);
    EXPECT_FALSE(extra.isSolved());
}

TEST(ThinPlateSpline2D, MisuseThrowsIncompatibleSize) {
    ThinPlateSpline2D never;
    // Without any fit, both solve and eval throw.
    EXPECT_EQ(thrownMessage([&] { never.solve({1, 2, 3}); }), "Incompatible size.");
    EXPECT_EQ(thrownMessage([&] { never.eval({0, 0}); }), "Incompatible size.");

    ThinPlateSpline2D s;
    s.fit({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    EXPECT_EQ(thrownMessage([&] { s.solve({1, 2, 3}); }), "Incompatible size.");
    EXPECT_EQ(thrownMessage([&] { s.eval({0, 0}); }), "Incompatible size.");
    ASSERT_TRUE(s.solve({1, 2, 3, 4}));
    // More centres than weights: a solve is due before eval.
    s.fit({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 3}});
    // The weights still have 4 + 3 = 7 entries while five centres need 8, so eval refuses until
    // solve is called again.
    EXPECT_EQ(thrownMessage([&] { s.eval({0, 0}); }), "Incompatible size.");
}

// The system as the plain method builds it, on the centres as given, solved by
// Gaussian elimination with partial pivoting in extended precision: the
// reference the normalized solve must reproduce.
struct RawSolution {
    std::vector<Vec2d> centres;
    std::vector<long double> weights;

    // The kernel r^2 log r is computed as m log(sqrt(m)) with m = r^2. Skipping m == 0 gives the
    // kernel's limit 0 at a centre, where the log would be -infinity.
    long double eval(const Vec2d& p) const {
        const std::size_t n = centres.size();
        long double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const long double dx = centres[i][0] - p[0], dy = centres[i][1] - p[1];
            const long double m = dx * dx + dy * dy;
            if (m > 0) sum += weights[i] * m * std::log(std::sqrt(m));
        }
        return sum + weights[n] * p[0] + weights[n + 1] * p[1] + weights[n + 2];
    }
};

// Builds the augmented (n + 3) x (n + 4) system. The kernel block is bordered by x, y and 1
// columns and the matching rows, and a zero 3 x 3 corner. The right-hand side is the values, with
// zeros for the three side conditions. It then eliminates with row pivoting and back-substitutes.
// Four centres give 7 rows and 8 columns.
RawSolution raw_lu_solution(const std::vector<Vec2d>& c, const std::vector<double>& values) {
    const std::size_t n = c.size(), order = n + 3;
    std::vector<std::vector<long double>> a(order, std::vector<long double>(order + 1, 0));
    for (std::size_t d = 0; d < n; ++d) {
        for (std::size_t e = 0; e < n; ++e) {
            const long double dx = c[d][0] - c[e][0], dy = c[d][1] - c[e][1];
            const long double m = dx * dx + dy * dy;
            a[d][e] = m > 0 ? m * std::log(std::sqrt(m)) : 0;
        }
        // Each border entry is written on both sides of the diagonal, keeping the matrix
        // symmetric.
        a[d][n] = a[n][d] = c[d][0];
        a[d][n + 1] = a[n + 1][d] = c[d][1];
        a[d][n + 2] = a[n + 2][d] = 1;
        a[d][order] = values[d];
    }
    for (std::size_t k = 0; k < order; ++k) {
        std::size_t pivot = k;
        for (std::size_t r = k + 1; r < order; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[pivot][k])) pivot = r;
        // Whole rows are swapped, right-hand side included, so the pivot row carries its own
        // value.
        std::swap(a[k], a[pivot]);
        for (std::size_t r = k + 1; r < order; ++r) {
            const long double f = a[r][k] / a[k][k];
            // Columns before k are already zero below the pivot, so the update starts at k.
            for (std::size_t col = k; col <= order; ++col) a[r][col] -= f * a[k][col];
        }
    }
    RawSolution solution{c, std::vector<long double>(order, 0)};
    // Counts k down from order - 1 to 0 without an unsigned wrap, solving the last unknown first.
    for (std::size_t k = order; k-- > 0;) {
        long double x = a[k][order];
        for (std::size_t col = k + 1; col < order; ++col) x -= a[k][col] * solution.weights[col];
        solution.weights[k] = x / a[k][k];
    }
    return solution;
}

// Centres as a screen stroke gives them: count / 2 points from `from` to `to`
// bent by `bow` pixels at the middle, each with a +1 centre on one side and a
// -1 centre on the other, 0.001 * (W + H) pixels off the stroke.
CentreSet screen_stroke(const std::string& name, int count, double width, double height, Vec2d from,
                        Vec2d to, double bow) {
    CentreSet set{name, {}, {}};
    // Each sample gives two centres, so count 20 yields 10 samples and 20 centres.
    const int samples = count / 2;
    const double offset = 0.001 * (width + height);
    const Vec2d along = to - from;
    const Vec2d side = Vec2d(-along[1], along[0]) / Tamb::length(along);
    for (int i = 0; i < samples; ++i) {
        // t runs from 0 to 1 inclusive; the division by samples - 1 needs at least two samples,
        // that is count of 4 or more.
        const double t = static_cast<double>(i) / (samples - 1);
        // 4t(1 - t) is 0 at both ends and 1 at t = 0.5, so the middle lies bow pixels off the
        // chord.
        const Vec2d p = from + t * along + 4.0 * t * (1.0 - t) * bow * side;
        // The derivative of p with respect to t, so the offset is taken normal to the bent curve,
        // not to the chord.
        const Vec2d tangent = along + 4.0 * (1.0 - 2.0 * t) * bow * side;
        // The offset is 0.001 * (1920 + 1080) = 3 pixels in a 1920 x 1080 view, the two centres of
        // a pair being 6 pixels apart.
        const Vec2d n = Vec2d(-tangent[1], tangent[0]) / Tamb::length(tangent) * offset;
        set.centres.push_back(p + n);
        set.values.push_back(1.0);
        set.centres.push_back(p - n);
        set.values.push_back(-1.0);
    }
    return set;
}

// In window pixels the raw system of a long stroke has a condition estimate
// beyond 1 / DBL_EPSILON although it is well posed; the normalized one is
// solved, and gives the raw system's interpolant.
TEST(ThinPlateSpline2D, LongScreenStrokesAgreeWithTheRawSystem) {
    struct View {
        double width, height;
    };
    std::vector<CentreSet> strokes;
    // Three views, three counts and four shapes give 36 stroke sets.
    for (const View v : {View{1280, 1024}, View{1920, 1080}, View{2560, 1440}}) {
        const std::string size = std::to_string(static_cast<int>(v.width)) + "x" +
                                 std::to_string(static_cast<int>(v.height));
        for (const int count : {20, 40, 100}) {
            const std::string tag = size + ", " + std::to_string(count) + " centres";
            const double w = v.width, h = v.height;
            strokes.push_back(screen_stroke("horizontal 75% " + tag, count, w, h,
                                            {0.125 * w, 0.5 * h}, {0.875 * w, 0.5 * h}, 0));
            strokes.push_back(screen_stroke("horizontal half " + tag, count, w, h,
                                            {0.25 * w, 0.4 * h}, {0.75 * w, 0.4 * h}, 0));
            strokes.push_back(screen_stroke("diagonal " + tag, count, w, h, {1, 1},
                                            {w - 2, h - 2}, 0));
            strokes.push_back(screen_stroke("bent " + tag, count, w, h, {0.05 * w, 0.9 * h},
                                            {0.95 * w, 0.8 * h}, 0.3 * h));
        }
    }
    for (const CentreSet& set : strokes) {
        SCOPED_TRACE(set.name);
        ThinPlateSpline2D s;
        s.fit(set.centres);
        ASSERT_TRUE(s.solve(set.values));
        // The reference is solved on the pixel coordinates as given, in long double.
        const RawSolution raw = raw_lu_solution(set.centres, set.values);

        // The field at the centres and on a grid over the view and beyond.
        std::vector<Vec2d> probes = set.centres;
        // The grid runs from the first to the last centre and 20% past each end. For a horizontal
        // stroke hi[1] - lo[1] is only the pair spacing, so the 13 * j and 7 * i shears keep the
        // 225 probes from collapsing onto a line.
        const Vec2d lo = set.centres.front(), hi = set.centres.back();
        for (int i = -2; i <= 12; ++i)
            for (int j = -2; j <= 12; ++j)
                probes.push_back(lo + Vec2d((hi[0] - lo[0]) * i / 10.0 + 13 * j,
                                            (hi[1] - lo[1]) * j / 10.0 + 7 * i));
        // Errors are measured against the largest field value over all probes, so probes where the
        // field is near zero do not demand impossible relative accuracy.
        double scale = 0;
        for (const Vec2d& p : probes) scale = std::max(scale, static_cast<double>(std::fabs(raw.eval(p))));
        for (const Vec2d& p : probes)
            ASSERT_NEAR(s.eval(p), static_cast<double>(raw.eval(p)), 1e-9 * scale)
                << "at " << p[0] << ", " << p[1];

        // The weights in the caller's coordinates are the raw system's too.
        double largest = 0;
        // Weights are compared relative to the largest raw weight for the same reason.
        for (long double w : raw.weights) largest = std::max(largest, static_cast<double>(std::fabs(w)));
        for (std::size_t i = 0; i < raw.weights.size(); ++i)
            ASSERT_NEAR(s.weights()[i], static_cast<double>(raw.weights[i]), 1e-9 * largest)
                << "weight " << i;
    }
}

TEST(ThinPlateSpline2D, SingularSystemsAreReported) {
    std::vector<Vec2d> longLine;
    for (int i = 0; i < 40; ++i) longLine.push_back({0.1 * i + 0.37, 0.3 * i - 1.1});
    // With fewer than three centres, or with all of them on a line, the affine part is
    // undetermined. A repeated centre gives two identical rows in the system.
    std::vector<CentreSet> cases = {
        {"no centres", {}, {}},
        {"one centre", {{1, 2}}, {1}},
        {"two centres", {{1, 2}, {3, 5}}, {1, 2}},
        {"three collinear", {{0.1, 0.3}, {0.2, 0.6}, {0.7, 2.1}}, {1, 2, 3}},
        {"long line", longLine, std::vector<double>(40, 1.0)},
        {"repeated centre", {{0, 0}, {1, 0}, {0, 1}, {0.4, 0.4}, {0.4, 0.4}}, {1, 2, 3, 4, 5}},
        {"all centres coincident", std::vector<Vec2d>(6, Vec2d(640, 512)), {1, -1, 1, -1, 1, -1}},
    };
    // A screen stroke whose last two centres coincide: singular however it is scaled.
    CentreSet repeated = screen_stroke("", 40, 1920, 1080, {240, 540}, {1680, 540}, 0);
    // Pairs are stored as (+1, -1), so this copies the previous pair's -1 centre onto the last
    // one. The values then agree, but the two rows are still identical.
    repeated.centres.back() = repeated.centres[repeated.centres.size() - 3];
    cases.push_back({"screen stroke with a repeated centre", repeated.centres, repeated.values});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThinPlateSpline2D s;
        s.fit(c.centres);
        EXPECT_FALSE(s.solve(c.values));
        EXPECT_FALSE(s.isSolved());
        // A failed solve still leaves n + 3 weights, so eval can run and must give a finite value.
        ASSERT_EQ(s.weights().size(), c.centres.size() + 3);
        EXPECT_TRUE(std::isfinite(s.eval({0.5, 0.5})));
    }
}

} // namespace
