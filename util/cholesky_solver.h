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
// The ordering is chosen by what a Step 5 session pays in all: one analysis
// per surface, then a factorization and solve per side on every release and
// per blur constraint toggled in Step 6 (a handful to a few tens). CHOLMOD's
// default picks METIS for mesh operators of tens of thousands of vertices by
// fill alone: its factors are the cheapest, but the ordering itself takes
// 60-70% of the first release (0.3 s of 0.5 s at 45k vertices). AMD alone is
// 10x quicker to compute but its factors take 40% longer on every release. A
// shallow nested dissection (a few METIS bisections, then CAMD on each part of
// fewer than dissectionLeafSize vertices) costs a quarter of METIS's ordering
// and keeps its factors within 5-15% of METIS's: at 45k it is the quickest
// for any number of releases, at 100k from the second release on (until about
// twenty releases, where METIS's factors catch up). Figures:
// bench/diffusion_bench.cpp (BM_FirstRelease, BM_LaterRelease).
//
// Supernodal factors (CHOLMOD's choice for mesh operators of a few thousand
// vertices and more) are twice as fast as simplicial ones at 45k vertices. The
// factorization runs on the calling thread only: CHOLMOD's OpenMP threads
// made solve times vary by two orders of magnitude on a loaded machine; its
// dense kernels are the system BLAS, serial OpenBLAS (scripts/install-deps).
// The parameters of the process-wide common block are left as they were.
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

    // The fill-reducing orderings analyze() can use.
    enum class Ordering {
        // Nested dissection down to parts of fewer than dissectionLeafSize
        // vertices, CAMD within them; the choice for the diffusion (above).
        ShallowDissection,
        // CHOLMOD's own choice: AMD, then METIS as well when AMD's fill is high.
        CholmodDefault,
    };
    // Parts of a shallow dissection that are not split further.
    static constexpr int dissectionLeafSize = 40000;

    // Orders and analyses the pattern of a square matrix; drops earlier factors.
    // Throws "Illegal argument." when a holds no matrix or is not square.
    void analyze(const SparseMatrix& a, Ordering ordering = Ordering::ShallowDissection);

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
