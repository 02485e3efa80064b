/*
 * Checks the dense eigen drivers by measuring each returned pair against the matrix, using |A v -
 * lambda v| in row-major storage. Every call gets a copy of the matrix, and residuals are measured
 * against the untouched original. The general driver returns real and imaginary parts with one
 * unit right eigenvector per eigenvalue, and a nonzero status for a non-square matrix. The
 * symmetric driver returns ascending values and can drop those below a magnitude. The last test
 * covers LU factorisation on non-square and singular input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "util/dense_matrix.h"
#include "util/eigen.h"

using Tamb::DenseMatrix;

namespace {

DenseMatrix matrixOf(int n, std::vector<double> rowMajor) {
    DenseMatrix m(n, n);
    // The values replace the storage directly, so the list must hold n * n entries in row-major
    // order.
    m.values = std::move(rowMajor);
    return m;
}

// |A v - lambda v| for the matrix as stored (row-major).
double residual(const DenseMatrix& a, double lambda, const std::vector<double>& v) {
    double sum = 0.0;
    for (int r = 0; r < a.rows; ++r) {
        double av = 0.0;
        for (int c = 0; c < a.cols; ++c) av += a(r, c) * v[c];
        sum += (av - lambda * v[r]) * (av - lambda * v[r]);
    }
    return std::sqrt(sum);
}

TEST(Eigen, RightEigenvectorsOfTheStoredMatrix) {
    const std::vector<DenseMatrix> cases = {
        matrixOf(2, {2, 1, 0, 3}),                    // not symmetric
        matrixOf(3, {4, 1, 0, 1, 3, 1, 0, 1, 2}),     // symmetric
        matrixOf(3, {1, 2, 0, 0, 5, 0, 0, 0, -1}),
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        DenseMatrix work = cases[i];
        std::vector<double> re, im;
        std::vector<std::vector<double>> vectors;
        ASSERT_EQ(Tamb::eigen(work, re, im, vectors), 0);
        ASSERT_EQ(vectors.size(), static_cast<std::size_t>(cases[i].rows));
        for (std::size_t k = 0; k < re.size(); ++k) {
            EXPECT_EQ(im[k], 0.0);
            double norm = 0.0;
            for (double x : vectors[k]) norm += x * x;
            // Each eigenvector comes back scaled to unit length.
            EXPECT_NEAR(norm, 1.0, 1e-12);
            EXPECT_NEAR(residual(cases[i], re[k], vectors[k]), 0.0, 1e-12);
        }
    }
}

TEST(Eigen, ComplexPairAndStatus) {
    // A quarter-turn rotation has no real eigenvalues; its pair is plus and minus i, in either
    // order.
    DenseMatrix rotation = matrixOf(2, {0, -1, 1, 0});
    std::vector<double> re, im;
    std::vector<std::vector<double>> vectors;
    EXPECT_EQ(Tamb::eigen(rotation, re, im, vectors), 0);
    EXPECT_NEAR(std::abs(im[0]), 1.0, 1e-12);
    EXPECT_NEAR(im[0], -im[1], 1e-12);
    DenseMatrix notSquare(2, 3);
    // A non-square matrix yields a nonzero status instead of a throw.
    EXPECT_NE(Tamb::eigen(notSquare, re, im, vectors), 0);
}

TEST(SymmetricEigen, AgreesWithTheGeneralDriver) {
    const DenseMatrix a = matrixOf(4, {4, 1, 0, 2, 1, 3, 1, 0, 0, 1, 2, -1, 2, 0, -1, 5});
    DenseMatrix general = a, symmetric = a;
    std::vector<double> re, im, values;
    std::vector<std::vector<double>> generalVectors, vectors;
    ASSERT_EQ(Tamb::eigen(general, re, im, generalVectors), 0);
    ASSERT_EQ(Tamb::symmetricEigen(symmetric, values, vectors), 0);
    // The symmetric driver returns ascending values, but the general one is not ordered, so re is
    // sorted before the index-by-index comparison.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    std::sort(re.begin(), re.end());
    for (std::size_t k = 0; k < values.size(); ++k) {
        EXPECT_NEAR(values[k], re[k], 1e-12);
        EXPECT_NEAR(residual(a, values[k], vectors[k]), 0.0, 1e-12);
    }
}

TEST(SymmetricEigen, KeepsOnlyLargeEigenvaluesOfEitherSign) {
    // A = Q diag(-3, 1e-12, 0, 2, -1e-10) Q^T with a Householder reflection Q.
    const std::vector<double> v = {1, 2, -1, 0.5, 3};
    const std::vector<double> d = {-3, 1e-12, 0, 2, -1e-10};
    double vv = 0;
    for (double x : v) vv += x * x;
    DenseMatrix q(5, 5), a(5, 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) q(i, j) = (i == j ? 1.0 : 0.0) - 2 * v[i] * v[j] / vv;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            for (int k = 0; k < 5; ++k) a(i, j) += q(i, k) * d[k] * q(j, k);
    struct Case {
        double minMagnitude;
        std::vector<double> values;
    };
    // With 1e-6, the values 1e-12, 0 and -1e-10 are dropped and -3 and 2 remain; 2.5 keeps only
    // -3, 5 keeps none, and 0 keeps all five, including the exact zero, in ascending order.
    const std::vector<Case> cases = {{1e-6, {-3, 2}}, {2.5, {-3}}, {5, {}}, {0, {-3, -1e-10, 0, 1e-12, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minMagnitude);
        DenseMatrix work = a;
        std::vector<double> values;
        std::vector<std::vector<double>> vectors;
        ASSERT_EQ(Tamb::symmetricEigen(work, values, vectors, c.minMagnitude), 0);
        ASSERT_EQ(values.size(), c.values.size());
        // One eigenvector is returned per kept value, not one per row.
        ASSERT_EQ(vectors.size(), c.values.size());
        for (std::size_t k = 0; k < values.size(); ++k) {
            EXPECT_NEAR(values[k], c.values[k], 1e-12);
            EXPECT_NEAR(residual(a, values[k], vectors[k]), 0.0, 1e-12);
        }
    }
}

TEST(DenseMatrix, LuFactorizationNeedsASquareMatrix) {
    DenseMatrix m(2, 3);
    std::vector<int> pivots;
    std::string message;
    try {
        m.factorizeLU(pivots);
    } catch (const char* text) {
        message = text;
    }
    // The failure is thrown as a C string with this exact text.
    EXPECT_EQ(message, "Tried to factorize a non-square matrix.");
    DenseMatrix singular(2, 2);
    // A singular matrix returns a positive value instead of throwing, and pivots still holds one
    // entry per row.
    EXPECT_GT(singular.factorizeLU(pivots), 0);
    EXPECT_EQ(pivots.size(), 2u);
}

} // namespace
