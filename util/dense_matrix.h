#pragma once
// A plain dense matrix for the LAPACK-backed tools (spline, PCA).
//
// values is row-major: row r, column c at r * cols + c. LAPACK reads the same
// storage column-major, that is it sees the transpose; the callers are arranged
// so that this gives the right results.

#include <cstddef>
#include <vector>

namespace Tamb {

struct DenseMatrix {
    std::vector<double> values;
    int rows = 0;
    int cols = 0;

    DenseMatrix() = default;
    // rows x cols zeros.
    DenseMatrix(int nRows, int nCols);

    double& operator()(int r, int c) { return values[static_cast<std::size_t>(r) * cols + c]; }
    double operator()(int r, int c) const { return values[static_cast<std::size_t>(r) * cols + c]; }

    // LU factorization in place (LAPACK dgetrf of the stored array); pivots gets
    // rows entries. Returns LAPACK's status: 0 success, i > 0 an exactly zero
    // pivot. Throws "Tried to factorize a non-square matrix." when rows != cols.
    int factorizeLU(std::vector<int>& pivots);
};

} // namespace Tamb
