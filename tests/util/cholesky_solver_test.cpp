#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/cholesky_solver.h"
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
