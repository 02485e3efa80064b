#pragma once
// Eigen-decompositions of dense square matrices (LAPACK).

#include <vector>

#include "util/dense_matrix.h"

namespace Tamb {

// Eigenvalues and eigenvectors of a general square matrix (dgeev); A is
// overwritten. realParts and imagParts get one entry per eigenvalue, in
// LAPACK's order (unsorted); vectors[i] belongs to eigenvalue i and has
// Euclidean length 1. Returns LAPACK's status (0 = success).
int eigen(DenseMatrix& A, std::vector<double>& realParts, std::vector<double>& imagParts,
          std::vector<std::vector<double>>& vectors);

// The same for a symmetric matrix, several times faster on large ones: the
// eigenpairs whose eigenvalue has a magnitude of at least minMagnitude (all of
// them for 0), eigenvalues ascending, eigenvectors orthonormal. Eigenvectors
// are computed only for the pairs kept, which is where the time goes for a
// low-rank covariance. Only the upper triangle of the stored rows is read; A
// is overwritten. Returns LAPACK's status (0 = success).
int symmetricEigen(DenseMatrix& A, std::vector<double>& values,
                   std::vector<std::vector<double>>& vectors, double minMagnitude = 0.0);

} // namespace Tamb
