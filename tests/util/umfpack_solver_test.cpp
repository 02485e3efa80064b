/*
 * These tests cover UmfpackSolver in its stages. symbolic analyses a compressed-column pattern
 * (column pointers, row indices, order), numeric factorizes values on that pattern, and solve
 * fills x for a right-hand side. Values can be refactorized on one analysis, and one factorization
 * serves many solves. status() holds the last UMFPACK code (0 success, 1 singular, -8 invalid
 * matrix in these tests). Misuse throws C-string messages, read through thrownMessage. With
 * setVerbose on, each stage writes one line to std::cerr, which CerrCapture redirects into a
 * string for comparison.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/util/thrown_message.h"
#include "util/sparse_matrix.h"
#include "util/umfpack_solver.h"

using Tamb::SparseMatrix;
using Tamb::UmfpackSolver;

namespace {

// Captures what the solver writes to the standard error stream.
class CerrCapture {
public:
    // Installs the string stream's buffer in std::cerr and keeps the old one; the destructor puts
    // it back, so output is captured only for the object's lifetime.
    CerrCapture() : old(std::cerr.rdbuf(text.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old); }
    std::string str() const { return text.str(); }

private:
    // Must be declared before old: members initialize in declaration order, and old's initializer
    // already uses text.
    std::ostringstream text;
    std::streambuf* old;
};

// symbolic must come before numeric; numeric on an unanalysed solver throws.
void factorize(UmfpackSolver& s, const SparseMatrix& m) {
    s.symbolic(m.getColumnPointers(), m.getRowIndices(), m.nRows());
    s.numeric(m.getValues());
}

// The matrix is [[4, 1], [1, 3]] with determinant 11. It is built once and shared by the tests.
const SparseMatrix& twoByTwo() {
    static const SparseMatrix m =
        SparseMatrix::fromTriplets({{0, 0, 4}, {0, 1, 1}, {1, 0, 1}, {1, 1, 3}}, 2, 2);
    return m;
}

TEST(UmfpackSolver, SolvesRepeatedlyWithOneFactorization) {
    UmfpackSolver s;
    factorize(s, twoByTwo());
    std::vector<double> x;
    EXPECT_TRUE(s.solve({1, 2}, x));
    ASSERT_EQ(x.size(), 2u);
    // For (1, 2): x0 = (3 * 1 - 1 * 2) / 11 = 1/11 and x1 = (4 * 2 - 1 * 1) / 11 = 7/11.
    EXPECT_NEAR(x[0], 1.0 / 11, 1e-14);
    EXPECT_NEAR(x[1], 7.0 / 11, 1e-14);
    EXPECT_TRUE(s.solve({4, 1}, x));
    // For (4, 1): x0 = (12 - 1) / 11 = 1 and x1 = (4 - 4) / 11 = 0.
    EXPECT_NEAR(x[0], 1.0, 1e-14);
    EXPECT_NEAR(x[1], 0.0, 1e-14);
    EXPECT_EQ(s.status(), 0);
}

TEST(UmfpackSolver, NewValuesOnTheSamePattern) {
    UmfpackSolver s;
    factorize(s, twoByTwo());
    const SparseMatrix doubled = twoByTwo() + twoByTwo();
    // Only new values are given on the old analysis. Doubling the matrix halves the solution, so
    // 1/11 becomes 0.5/11 and 7/11 becomes 3.5/11.
    s.numeric(doubled.getValues());
    std::vector<double> x;
    EXPECT_TRUE(s.solve({1, 2}, x));
    EXPECT_NEAR(x[0], 0.5 / 11, 1e-14);
    EXPECT_NEAR(x[1], 3.5 / 11, 1e-14);
}

TEST(UmfpackSolver, ReadsOnlyTheEntriesInUse) {
    // Summed duplicates leave room past the entries in use.
    const SparseMatrix m =
        SparseMatrix::fromTriplets({{0, 0, 2}, {0, 0, 2}, {0, 1, 1}, {1, 0, 1}, {1, 1, 3}}, 2, 2);
    // The two (0, 0) entries sum to 4, giving twoByTwo's values. The row-index array is still
    // longer than nNonZeros, so a matching solution shows only the first nNonZeros entries are
    // read.
    ASSERT_GT(m.getRowIndices().size(), static_cast<std::size_t>(m.nNonZeros()));
    UmfpackSolver s;
    factorize(s, m);
    std::vector<double> x;
    EXPECT_TRUE(s.solve({1, 2}, x));
    EXPECT_NEAR(x[0], 1.0 / 11, 1e-14);
}

TEST(UmfpackSolver, PoissonSystemResidual) {
    // The tridiagonal 2, -1 matrix of order 200; the check is the residual A * x against b, not a
    // known x.
    const int n = 200;
    std::vector<Tamb::Triplet> t;
    for (int i = 0; i < n; ++i) {
        t.push_back({i, i, 2.0});
        if (i > 0) t.push_back({i, i - 1, -1.0});
        if (i + 1 < n) t.push_back({i, i + 1, -1.0});
    }
    const SparseMatrix A = SparseMatrix::fromTriplets(t, n, n);
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::sin(0.1 * i);
    UmfpackSolver s;
    factorize(s, A);
    std::vector<double> x;
    ASSERT_TRUE(s.solve(b, x));
    const std::vector<double> r = A * x;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(r[i], b[i], 1e-9);
}

TEST(UmfpackSolver, SingularMatrixIsReportedNotHidden) {
    const SparseMatrix m =
        SparseMatrix::fromTriplets({{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}}, 2, 2);
    UmfpackSolver s;
    factorize(s, m);
    // Status 1 is UMFPACK's singular-matrix warning. The factorization does not throw, and solve
    // then reports the problem.
    EXPECT_EQ(s.status(), 1);
    std::vector<double> x;
    EXPECT_FALSE(s.solve({1, 2}, x));
    // A failed solve still resizes x to the system order, and at least one entry is not finite.
    ASSERT_EQ(x.size(), 2u);
    EXPECT_FALSE(std::isfinite(x[0]) && std::isfinite(x[1]));
}

TEST(UmfpackSolver, ArgumentErrors) {
    const std::vector<int> ap = {0, 2, 4};
    const std::vector<int> ai = {0, 1, 0, 1};
    // Column pointers need order + 1 entries starting at 0, and the row indices must cover the
    // last pointer. Each broken case throws before UMFPACK runs.
    const std::vector<std::pair<std::string, std::function<std::string()>>> cases = {
        {"symbolic, pointers one short",
         [&] { return thrownMessage([&] { UmfpackSolver().symbolic({0, 2}, ai, 2); }); }},
        {"symbolic, first pointer 1",
         [&] { return thrownMessage([&] { UmfpackSolver().symbolic({1, 2, 4}, ai, 2); }); }},
        {"symbolic, row indices short",
         [&] { return thrownMessage([&] { UmfpackSolver().symbolic(ap, {0, 1, 0}, 2); }); }},
        {"symbolic, negative order",
         [&] { return thrownMessage([&] { UmfpackSolver().symbolic({}, {}, -1); }); }},
        {"numeric on a new solver, values given",
         [&] { return thrownMessage([&] { UmfpackSolver().numeric({1.0}); }); }},
        {"solve on a new solver", [&] {
             std::vector<double> x;
             return thrownMessage([&] { UmfpackSolver().solve({}, x); });
         }},
    };
    for (const auto& [name, f] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f(), "Illegal argument.");
    }

    // With no values the missing analysis is reported, while the non-empty list above is rejected
    // as an illegal argument.
    EXPECT_EQ(thrownMessage([] { UmfpackSolver().numeric({}); }), "Symbolic factorization is not yet done.");

    // Values of the wrong length are checked before the analysis.
    UmfpackSolver analysed;
    analysed.symbolic(ap, ai, 2);
    EXPECT_EQ(thrownMessage([&] { analysed.numeric({1, 2, 3}); }), "Illegal argument.");

    // An analysis that failed inside UMFPACK leaves none behind.
    UmfpackSolver failed;
    // Row index 5 is outside order 2, so UMFPACK itself rejects the pattern with status -8.
    failed.symbolic(ap, {0, 5, 0, 1}, 2);
    EXPECT_EQ(failed.status(), -8);
    EXPECT_EQ(thrownMessage([&] { failed.numeric({1, 2, 3, 4}); }),
              "Symbolic factorization is not yet done.");
}

TEST(UmfpackSolver, SolveRefusesWrongRightHandSideAndStaleFactors) {
    UmfpackSolver s;
    factorize(s, twoByTwo());
    std::vector<double> x = {42};
    EXPECT_EQ(thrownMessage([&] { s.solve({1}, x); }), "Illegal argument.");
    EXPECT_EQ(thrownMessage([&] { s.solve({1, 2, 3}, x); }), "Illegal argument.");
    // Rejected right-hand sides leave x untouched.
    EXPECT_EQ(x, std::vector<double>{42});

    // A new analysis of a larger system: the old factors no longer fit.
    const SparseMatrix three = SparseMatrix::fromTriplets({{0, 0, 1}, {1, 1, 1}, {2, 2, 1}}, 3, 3);
    // After a new analysis, solve refuses until numeric has factorized values for the new order.
    s.symbolic(three.getColumnPointers(), three.getRowIndices(), 3);
    EXPECT_EQ(thrownMessage([&] { s.solve({1, 2, 3}, x); }), "Illegal argument.");
    s.numeric(three.getValues());
    EXPECT_TRUE(s.solve({1, 2, 3}, x));
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
}

TEST(UmfpackSolver, VerboseLogLines) {
    const SparseMatrix singular =
        SparseMatrix::fromTriplets({{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}}, 2, 2);
    struct Case {
        std::string name;
        std::function<void(UmfpackSolver&)> calls;
        std::string log;
    };
    const std::vector<Case> cases = {
        {"successful run",
         [](UmfpackSolver& s) {
             factorize(s, twoByTwo());
             std::vector<double> x;
             s.solve({1, 2}, x);
         },
         "[Umfpack: symbolic factorization (n=2) ... done!]\n"
         "[Umfpack: numeric factorization (n=2) ... done!]\n"
         "[Umfpack: solve (n=2) ... done!]\n"},
        {"singular",
         [&](UmfpackSolver& s) {
             factorize(s, singular);
             std::vector<double> x;
             s.solve({1, 2}, x);
         },
         "[Umfpack: symbolic factorization (n=2) ... done!]\n"
         "[Umfpack: numeric factorization (n=2) ... warning - singular_matrix]\n"
         "[Umfpack: solve (n=2) ... warning - singular_matrix]\n"},
        {"invalid matrix", [](UmfpackSolver& s) { s.symbolic({0, 2, 4}, {0, 5, 0, 1}, 2); },
         "[Umfpack: symbolic factorization (n=2) ... error - invalid_matrix]\n"},
        {"empty system", [](UmfpackSolver& s) { s.symbolic({0}, {0}, 0); },
         "[Umfpack: symbolic factorization (n=0) ... error - n_nonpositive]\n"},
        {"no row index array", [](UmfpackSolver& s) { s.symbolic({0}, {}, 0); },
         "[Umfpack: symbolic factorization (n=0) ... error - argument_missing]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UmfpackSolver s;
        s.setVerbose(true);
        CerrCapture capture;
        c.calls(s);
        EXPECT_EQ(capture.str(), c.log);
    }

    // Off by default: nothing written.
    UmfpackSolver quiet;
    CerrCapture capture;
    factorize(quiet, twoByTwo());
    EXPECT_EQ(capture.str(), "");
}

} // namespace
