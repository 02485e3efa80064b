#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include <suitesparse/cholmod.h>

#include "util/cholesky_solver.h"
#include "util/cholmod_common.h"
#include "util/sparse_matrix.h"

namespace {

using Tamb::CholeskySolver;
using Tamb::SparseMatrix;

// Symmetric 3 x 3 stored with both triangles: [[4 1 0] [1 3 1] [0 1 2]].
SparseMatrix spd(double corner = 2.0) {
    return SparseMatrix::fromTriplets(
        {{0, 0, 4.0}, {0, 1, 1.0}, {1, 0, 1.0}, {1, 1, 3.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, corner}},
        3, 3);
}

std::string thrown(auto&& f) {
    try {
        f();
    } catch (const char* message) {
        return message;
    }
    return "";
}

TEST(CholeskySolver, SolvesAndRefactorizesOnTheSamePattern) {
    CholeskySolver solver;
    const SparseMatrix a = spd();
    solver.analyze(a);
    ASSERT_TRUE(solver.factorize(a));
    const std::vector<double> expected{1.0, -2.0, 3.0};
    std::vector<double> x;
    solver.solve(a * expected, x);
    ASSERT_EQ(x.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], expected[i], 1e-12);

    // New values, same pattern: the analysis serves again.
    const SparseMatrix b = spd(5.0);
    ASSERT_TRUE(solver.samePattern(b));
    ASSERT_TRUE(solver.factorize(b));
    solver.solve(b * expected, x);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], expected[i], 1e-12);
}

TEST(CholeskySolver, SolvesSeveralColumnsInOnePass) {
    CholeskySolver solver;
    const SparseMatrix a = spd();
    solver.analyze(a);
    ASSERT_TRUE(solver.factorize(a));
    const std::vector<std::vector<double>> expected{{1.0, -2.0, 3.0}, {0.5, 0.0, -4.0}, {0.0, 0.0, 1.0}};
    std::vector<double> b;
    for (const auto& column : expected) {
        const std::vector<double> product = a * column;
        b.insert(b.end(), product.begin(), product.end());
    }
    std::vector<double> x;
    solver.solveColumns(b, 3, x);
    ASSERT_EQ(x.size(), 9u);
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(x[3 * c + i], expected[c][i], 1e-12) << c << "," << i;

    // The block must hold exactly n values per column.
    EXPECT_EQ(thrown([&] { solver.solveColumns(b, 2, x); }), "Illegal argument.");
    EXPECT_EQ(thrown([&] { solver.solveColumns(b, 4, x); }), "Illegal argument.");
    EXPECT_EQ(thrown([&] { solver.solveColumns({}, 0, x); }), "Illegal argument.");
}

// A side x side grid coupling every point to the others within `reach` steps
// in each direction (24 of them for reach 2). At the default 40 x 40 it is
// large enough for CHOLMOD to choose a supernodal factor, whose values the
// analysis allocates beforehand. Positive definite when diagonal exceeds the
// neighbour count.
SparseMatrix gridOperator(double diagonal, int side = 40, int reach = 2) {
    std::vector<Tamb::Triplet> entries;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int i = r * side + c;
            entries.push_back({i, i, diagonal});
            for (int dr = -reach; dr <= reach; ++dr)
                for (int dc = -reach; dc <= reach; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    if ((dr != 0 || dc != 0) && rr >= 0 && rr < side && cc >= 0 && cc < side)
                        entries.push_back({i, rr * side + cc, -1.0});
                }
        }
    return SparseMatrix::fromTriplets(entries, side * side, side * side);
}

TEST(CholeskySolver, SupernodalFactorsSolveRefactorizeAndRecover) {
    const SparseMatrix a = gridOperator(25.0);
    CholeskySolver solver;
    solver.analyze(a);
    ASSERT_TRUE(solver.isSupernodal());
    const int n = solver.dimension();
    std::vector<double> expected(static_cast<std::size_t>(2 * n));
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<double>(i % 7) - 3.0;
    const std::vector<double> first(expected.begin(), expected.begin() + n);
    const std::vector<double> second(expected.begin() + n, expected.end());

    // Diagonally dominant, then a stronger diagonal on the same pattern, then an
    // indefinite one (refused), then the first again: the kept factor serves each.
    for (const double diagonal : {25.0, 30.0, 1.0, 25.0}) {
        SCOPED_TRACE(diagonal);
        const SparseMatrix m = gridOperator(diagonal);
        const bool ok = solver.factorize(m);
        EXPECT_EQ(ok, diagonal > 24.0);
        if (!ok) continue;
        std::vector<double> b = m * first;
        const std::vector<double> b2 = m * second;
        b.insert(b.end(), b2.begin(), b2.end());
        std::vector<double> x;
        solver.solveColumns(b, 2, x);
        ASSERT_EQ(x.size(), expected.size());
        for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], expected[i], 1e-10) << i;
    }
}

// Above the dissection's leaf size (a 205 x 205 grid, 42 025 unknowns) the
// chosen ordering splits the graph; both orderings must solve to round-off,
// and the analysis must leave the process-wide block's ordering parameters as
// every other CHOLMOD user expects them.
TEST(CholeskySolver, BothOrderingsSolveAMeshSizedSystemAndLeaveTheCommonBlockAlone) {
    constexpr int side = 205;
    ASSERT_GT(side * side, CholeskySolver::dissectionLeafSize);
    const SparseMatrix a = gridOperator(9.0, side, 1);
    std::vector<double> expected(static_cast<std::size_t>(side * side));
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<double>(i % 11) - 5.0;
    const std::vector<double> b = a * expected;

    cholmod_common* common = Tamb::cholmodCommon();
    const int nmethods = common->nmethods;
    const int ordering = common->method[0].ordering;
    const std::size_t ndSmall = common->method[0].nd_small;
    std::vector<std::vector<double>> solutions;
    for (const auto choice : {CholeskySolver::Ordering::ShallowDissection, CholeskySolver::Ordering::CholmodDefault}) {
        SCOPED_TRACE(static_cast<int>(choice));
        CholeskySolver solver;
        solver.analyze(a, choice);
        EXPECT_EQ(common->nmethods, nmethods);
        EXPECT_EQ(common->method[0].ordering, ordering);
        EXPECT_EQ(common->method[0].nd_small, ndSmall);
        ASSERT_TRUE(solver.factorize(a));
        std::vector<double> x;
        solver.solve(b, x);
        ASSERT_EQ(x.size(), expected.size());
        for (std::size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(x[i], expected[i], 1e-10) << i;
        solutions.push_back(x);
    }
    for (std::size_t i = 0; i < solutions[0].size(); ++i)
        ASSERT_NEAR(solutions[0][i], solutions[1][i], 1e-12) << i;
}

TEST(CholeskySolver, RefusesIndefiniteMatricesAndMisuse) {
    CholeskySolver solver;
    std::vector<double> x;
    EXPECT_EQ(thrown([&] { solver.factorize(spd()); }), "Illegal argument.");
    EXPECT_EQ(thrown([&] { solver.solve({1.0, 2.0, 3.0}, x); }), "Illegal argument.");
    EXPECT_EQ(thrown([&] { solver.analyze(SparseMatrix(2, 3)); }), "Illegal argument.");
    EXPECT_EQ(thrown([&] { solver.analyze(SparseMatrix()); }), "Illegal argument.");

    // A singular leading block, with a zero or a negative last entry: reported, not solved.
    for (const double corner : {0.0, -1.0}) {
        SCOPED_TRACE(corner);
        const SparseMatrix notDefinite = SparseMatrix::fromTriplets(
            {{0, 0, 1.0}, {0, 1, 1.0}, {1, 0, 1.0}, {1, 1, 1.0}, {2, 2, corner}}, 3, 3);
        solver.analyze(notDefinite);
        const bool ok = solver.factorize(notDefinite);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(solver.isFactorized());
        EXPECT_EQ(thrown([&] { solver.solve({1.0, 2.0, 3.0}, x); }), "Illegal argument.");
    }

    // Another pattern needs a new analysis.
    solver.analyze(spd());
    const SparseMatrix diagonal = SparseMatrix::fromTriplets({{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0}}, 3, 3);
    EXPECT_FALSE(solver.samePattern(diagonal));
    EXPECT_EQ(thrown([&] { solver.factorize(diagonal); }), "Illegal argument.");
    ASSERT_TRUE(solver.factorize(spd()));
    EXPECT_EQ(thrown([&] { solver.solve({1.0, 2.0}, x); }), "Illegal argument.");
}

} // namespace
