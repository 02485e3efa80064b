/*
 * Eigen decompositions of DenseMatrix through LAPACK. eigen() calls dgeev on a general matrix;
 * symmetricEigen() reduces a symmetric matrix to tridiagonal form, finds every eigenvalue cheaply,
 * computes eigenvectors only for those of magnitude at least minMagnitude and maps them back to
 * the original basis. Both overwrite A's storage, return LAPACK's status or -1 for a non-square
 * matrix, and hand eigenvectors back as one vector per column.
 */
#include "util/eigen.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "util/lapack_routines.h"

namespace Tamb {
namespace {

// count columns of length n from column-major storage.
std::vector<std::vector<double>> columnsOf(const std::vector<double>& columnMajor, int count, int n) {
    // Column i starts at i * n; with count 3 and n 4, column 2 is entries 8 to 11.
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const auto first = columnMajor.begin() + static_cast<std::ptrdiff_t>(i * n);
        columns[i].assign(first, first + n);
    }
    return columns;
}

} // namespace

int eigen(DenseMatrix& A, std::vector<double>& realParts, std::vector<double>& imagParts,
          std::vector<std::vector<double>>& vectors) {
    const int n = A.rows;
    if (A.cols != n || n < 0) return -1;
    realParts.assign(static_cast<std::size_t>(n), 0.0);
    imagParts.assign(static_cast<std::size_t>(n), 0.0);
    vectors.clear();
    if (n == 0) return 0;
    const std::size_t size = static_cast<std::size_t>(n);
    std::vector<double> left(size * size);
    // The other side's eigenvectors are not wanted ("N"), so one scalar with leading dimension 1
    // takes the place of that array.
    double right = 0.0;
    const int one = 1;
    const int lwork = 4 * n;
    std::vector<double> work(static_cast<std::size_t>(lwork));
    int status = 0;
    // LAPACK sees the transpose: its left eigenvectors are the right ones of
    // the matrix as stored.
    dgeev_("V", "N", &n, A.values.data(), &n, realParts.data(), imagParts.data(), left.data(), &n,
           &right, &one, work.data(), &lwork, &status, 1, 1);
    vectors = columnsOf(left, n, n);
    return status;
}

int symmetricEigen(DenseMatrix& A, std::vector<double>& values,
                   std::vector<std::vector<double>>& vectors, double minMagnitude) {
    const int n = A.rows;
    values.clear();
    vectors.clear();
    if (A.cols != n || n < 0) return -1;
    if (n == 0) return 0;
    const std::size_t size = static_cast<std::size_t>(n);

    // Tridiagonal form T = Q^T A Q. The column-major lower triangle is the
    // row-major upper one.
    std::vector<double> diagonal(size), offDiagonal(size), tau(size);
    int status = 0;
    // With lwork = -1, dsytrd only reports the optimal workspace size in workSize; the second call
    // does the reduction.
    int lwork = -1;
    double workSize = 0.0;
    dsytrd_("L", &n, A.values.data(), &n, diagonal.data(), offDiagonal.data(), tau.data(),
            &workSize, &lwork, &status, 1);
    lwork = std::max(1, static_cast<int>(workSize));
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dsytrd_("L", &n, A.values.data(), &n, diagonal.data(), offDiagonal.data(), tau.data(),
            work.data(), &lwork, &status, 1);
    if (status != 0) return status;

    // All eigenvalues, cheaply, to find the index ranges to keep.
    std::vector<double> sorted = diagonal, e = offDiagonal;
    dsterf_(&n, sorted.data(), e.data(), &status);
    if (status != 0) return status;
    // sorted is ascending, so upper_bound counts the values at or below -minMagnitude and
    // lower_bound finds the first at or above minMagnitude; with sorted = (-3, -0.001, 0.002, 5)
    // and minMagnitude 0.01, negatives = 1 and firstPositive = 3, giving ranges (1,1) and (4,4).
    const int negatives = static_cast<int>(
        std::upper_bound(sorted.begin(), sorted.end(), -minMagnitude) - sorted.begin());
    const int firstPositive = static_cast<int>(
        std::lower_bound(sorted.begin(), sorted.end(), minMagnitude) - sorted.begin());
    std::vector<std::pair<int, int>> ranges; // 1-based, inclusive
    // A non-positive minMagnitude would let zero eigenvalues fall into both ranges, so one range
    // of all indices is used instead.
    if (minMagnitude <= 0.0) {
        ranges.push_back({1, n});
    } else {
        if (negatives > 0) ranges.push_back({1, negatives});
        if (firstPositive < n) ranges.push_back({firstPositive + 1, n});
    }

    // Eigenvectors of T for the kept ranges only (MRRR).
    std::vector<double> z;
    for (const auto& [il, iu] : ranges) {
        // dstemr overwrites its diagonal and off-diagonal inputs, so each range works on fresh
        // copies.
        std::vector<double> d = diagonal, sub = offDiagonal;
        const int wanted = iu - il + 1;
        std::vector<double> w(size), zPart(size * static_cast<std::size_t>(wanted));
        std::vector<int> support(2 * static_cast<std::size_t>(wanted));
        int found = 0, tryrac = 1, lw = -1, liw = -1, iworkSize = 0;
        const double unused = 0.0;
        // This first call is a workspace query that fills workSize and iworkSize.
        dstemr_("V", "I", &n, d.data(), sub.data(), &unused, &unused, &il, &iu, &found, w.data(),
                zPart.data(), &n, &wanted, support.data(), &tryrac, &workSize, &lw, &iworkSize,
                &liw, &status, 1, 1);
        if (status != 0) return status;
        lw = static_cast<int>(workSize);
        liw = iworkSize;
        std::vector<double> stemrWork(static_cast<std::size_t>(lw));
        std::vector<int> stemrIwork(static_cast<std::size_t>(liw));
        dstemr_("V", "I", &n, d.data(), sub.data(), &unused, &unused, &il, &iu, &found, w.data(),
                zPart.data(), &n, &wanted, support.data(), &tryrac, stemrWork.data(), &lw,
                stemrIwork.data(), &liw, &status, 1, 1);
        if (status != 0) return status;
        values.insert(values.end(), w.begin(), w.begin() + found);
        // Each range appends found columns of n values, so z stays column-major with the kept
        // eigenvalues in ascending order, negatives first.
        z.insert(z.end(), zPart.begin(), zPart.begin() + static_cast<std::ptrdiff_t>(size * found));
    }
    const int kept = static_cast<int>(values.size());
    // With no eigenvalue of sufficient magnitude, values and vectors stay empty and success is
    // returned.
    if (kept == 0) return 0;

    // Back to the original basis: Q times the tridiagonal eigenvectors.
    lwork = -1;
    // dormtr reads the reflectors dsytrd left in A and tau and overwrites z with Q times z.
    dormtr_("L", "L", "N", &n, &kept, A.values.data(), &n, tau.data(), z.data(), &n, &workSize,
            &lwork, &status, 1, 1, 1);
    lwork = std::max(1, static_cast<int>(workSize));
    work.resize(static_cast<std::size_t>(lwork));
    dormtr_("L", "L", "N", &n, &kept, A.values.data(), &n, tau.data(), z.data(), &n, work.data(),
            &lwork, &status, 1, 1, 1);
    vectors = columnsOf(z, kept, n);
    return status;
}

} // namespace Tamb
