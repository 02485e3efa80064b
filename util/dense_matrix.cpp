/*
 * Builds zero-filled DenseMatrix objects and runs LAPACK's dgetrf on values in place.
 */
#include "util/dense_matrix.h"

#include <cstddef>

#include "util/lapack_routines.h"

namespace Tamb {

DenseMatrix::DenseMatrix(int nRows, int nCols)
    : values(static_cast<std::size_t>(nRows) * static_cast<std::size_t>(nCols), 0.0), rows(nRows),
      cols(nCols) {}

int DenseMatrix::factorizeLU(std::vector<int>& pivots) {
    if (rows != cols) throw "Tried to factorize a non-square matrix.";
    pivots.assign(static_cast<std::size_t>(rows), 0);
    // An empty matrix reports success without calling LAPACK, leaving pivots empty.
    if (rows == 0) return 0;
    int status = 0;
    dgetrf_(&rows, &rows, values.data(), &rows, pivots.data(), &status);
    return status;
}

} // namespace Tamb
