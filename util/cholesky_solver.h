#pragma once
// Sparse Cholesky solves of symmetric positive definite systems (CHOLMOD,
// double values, int indices), the fast and accurate path for the diffusion.
//
// Use in this order: analyze() on the pattern, factorize() on the values (as
// often as needed on matrices of the same pattern), then solve() per right-hand
// side. Matrices are SparseMatrix values stored with both triangles; only the
// upper triangle is read. The solver keeps a copy of the analysed pattern, so
// samePattern() can tell whether the analysis still serves a matrix.
//
// Ordering and the choice between simplicial and supernodal factors are
// CHOLMOD's defaults (supernodal for mesh operators of a few thousand
// vertices and more): supernodal is twice as fast as simplicial at 45k
// vertices. The ordering is AMD, or METIS when AMD's fill is high (tens of
// thousands of vertices); METIS halves the factor's flops there but makes the
// analysis about 40% of a first solve, so callers keep the analysis. The
// factorization runs on the calling thread only: CHOLMOD's OpenMP threads
// made solve times vary by two orders of magnitude on a loaded machine; its
// dense kernels are the system BLAS, serial OpenBLAS (scripts/install-deps).
// Figures: bench/diffusion_bench.cpp (BM_DiffusionStages,
// BM_DiffuseColorsFactorKind).
//
// Argument errors are programming errors and are thrown as plain strings; a
// matrix that is not positive definite makes factorize() return false.

#include <vector>

#include "util/sparse_matrix.h"

struct cholmod_factor_struct;

namespace Tamb {

class CholeskySolver {
public:
    CholeskySolver() = default;
    CholeskySolver(const CholeskySolver&) = delete;
    CholeskySolver& operator=(const CholeskySolver&) = delete;
    CholeskySolver(CholeskySolver&& other) noexcept;
    CholeskySolver& operator=(CholeskySolver&& other) noexcept;
    ~CholeskySolver();

    // Orders and analyses the pattern of a square matrix; drops earlier factors.
    // Throws "Illegal argument." when a holds no matrix or is not square.
    void analyze(const SparseMatrix& a);

    // The analysis held was made for a matrix of exactly a's pattern.
    bool samePattern(const SparseMatrix& a) const;

    // Numeric factorization of a, which must have the analysed pattern. Throws
    // "Illegal argument." when it has not (or nothing is analysed); returns
    // false when a is not positive definite or memory runs out.
    bool factorize(const SparseMatrix& a);

    // Solves A x = b with the factors of the last successful factorize(); x is
    // resized to n. Throws "Illegal argument." when b does not hold n values or
    // there are no usable factors.
    void solve(const std::vector<double>& b, std::vector<double>& x) const;

    // Solves A X = B for several right-hand sides in one pass over the factors
    // (cheaper than one solve per column): b holds `columns` columns of n
    // values one after the other, x gets the same layout. Throws "Illegal
    // argument." when columns < 1, b does not hold n × columns values or there
    // are no usable factors.
    void solveColumns(const std::vector<double>& b, int columns, std::vector<double>& x) const;

    bool isFactorized() const { return factorized; }
    // The kind CHOLMOD chose at the analysis: supernodal (dense blocks) or
    // simplicial. False when nothing is analysed.
    bool isSupernodal() const;
    int dimension() const { return n; }

private:
    void release();

    int n = 0;
    cholmod_factor_struct* factor = nullptr;
    bool factorized = false;
    // The analysed pattern: column pointers and the row indices in use.
    std::vector<int> Ap;
    std::vector<int> Ai;
};

} // namespace Tamb
