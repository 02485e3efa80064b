#include "util/cholesky_solver.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include <omp.h>
#include <sys/mman.h>
#include <suitesparse/cholmod.h>

#include "util/cholmod_common.h"

namespace Tamb {
namespace {

// The pattern arrays of a square matrix, row indices cut to the entries in use.
struct Pattern {
    std::vector<int> Ap;
    std::vector<int> Ai;
    std::vector<double> Ax;
};

Pattern arraysOf(const SparseMatrix& a, bool withValues) {
    if (!a.hasMatrix() || a.nRows() != a.nCols()) throw "Illegal argument.";
    Pattern p;
    p.Ap = a.getColumnPointers();
    p.Ai = a.getRowIndices();
    p.Ai.resize(static_cast<std::size_t>(p.Ap.back()));
    if (withValues) {
        p.Ax = a.getValues();
        p.Ax.resize(p.Ai.size());
    }
    return p;
}

// A CHOLMOD header over the arrays; symmetric, upper triangle read.
cholmod_sparse viewOf(Pattern& p, int n) {
    cholmod_sparse view{};
    view.nrow = static_cast<std::size_t>(n);
    view.ncol = static_cast<std::size_t>(n);
    view.nzmax = p.Ai.size();
    view.p = p.Ap.data();
    view.i = p.Ai.data();
    view.nz = nullptr;
    view.x = p.Ax.empty() ? nullptr : p.Ax.data();
    view.z = nullptr;
    view.stype = 1;
    view.itype = CHOLMOD_INT;
    view.xtype = p.Ax.empty() ? CHOLMOD_PATTERN : CHOLMOD_REAL;
    view.dtype = CHOLMOD_DOUBLE;
    view.sorted = 0;
    view.packed = 1;
    return view;
}

// CHOLMOD's supernodal factorization runs OpenMP loops of 4 threads, whose
// waiting threads spin: on a loaded machine the same solve took 14 ms to 2.2 s.
// One thread is steady and, at the sizes of Step 5, as fast (figures in
// bench/diffusion_bench.cpp). With no active level allowed, every parallel
// region the calling thread meets runs on that thread alone; the setting is
// the calling thread's own and is restored afterwards.
class SingleThreadedRegions {
  public:
    SingleThreadedRegions() : saved(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
    ~SingleThreadedRegions() { omp_set_max_active_levels(saved); }
    SingleThreadedRegions(const SingleThreadedRegions&) = delete;
    SingleThreadedRegions& operator=(const SingleThreadedRegions&) = delete;

  private:
    int saved;
};

// Lets the kernel back the whole 2 MB pages inside [start, start + bytes) with
// huge pages. Only advice: where it is not taken, nothing changes.
void adviseHugePages(void* start, std::size_t bytes) {
    constexpr std::uintptr_t huge = std::uintptr_t{1} << 21;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(start) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(huge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Sets the ordering parameters of the common block for one analysis and puts
// the old ones back afterwards, so other CHOLMOD users see the defaults.
class OrderingParameters {
  public:
    OrderingParameters(cholmod_common* common, CholeskySolver::Ordering chosen)
        : common(common), nmethods(common->nmethods), ordering(common->method[0].ordering),
          ndSmall(common->method[0].nd_small) {
        if (chosen != CholeskySolver::Ordering::ShallowDissection) return;
        common->nmethods = 1;
        common->method[0].ordering = CHOLMOD_NESDIS;
        common->method[0].nd_small = CholeskySolver::dissectionLeafSize;
    }
    ~OrderingParameters() {
        common->nmethods = nmethods;
        common->method[0].ordering = ordering;
        common->method[0].nd_small = ndSmall;
    }
    OrderingParameters(const OrderingParameters&) = delete;
    OrderingParameters& operator=(const OrderingParameters&) = delete;

  private:
    cholmod_common* common;
    int nmethods;
    int ordering;
    std::size_t ndSmall;
};

} // namespace

CholeskySolver::CholeskySolver(CholeskySolver&& other) noexcept
    : n(std::exchange(other.n, 0)), factor(std::exchange(other.factor, nullptr)),
      factorized(std::exchange(other.factorized, false)), Ap(std::move(other.Ap)),
      Ai(std::move(other.Ai)) {}

CholeskySolver& CholeskySolver::operator=(CholeskySolver&& other) noexcept {
    if (this != &other) {
        release();
        n = std::exchange(other.n, 0);
        factor = std::exchange(other.factor, nullptr);
        factorized = std::exchange(other.factorized, false);
        Ap = std::move(other.Ap);
        Ai = std::move(other.Ai);
    }
    return *this;
}

CholeskySolver::~CholeskySolver() { release(); }

void CholeskySolver::release() {
    if (factor != nullptr) cholmod_free_factor(&factor, cholmodCommonForRelease());
    factorized = false;
}

void CholeskySolver::analyze(const SparseMatrix& a, Ordering ordering) {
    Pattern p = arraysOf(a, false);
    const int order = a.nRows();
    release();
    cholmod_sparse view = viewOf(p, order);
    cholmod_common* common = cholmodCommon();
    {
        const OrderingParameters parameters(common, ordering);
        factor = cholmod_analyze(&view, common);
    }
    // A CHOLMOD built without its partitioning module has no nested
    // dissection (and a failing one leaves no analysis): its own choice
    // serves then.
    if (factor == nullptr && ordering != Ordering::CholmodDefault) {
        common->status = CHOLMOD_OK;
        factor = cholmod_analyze(&view, common);
    }
    if (factor == nullptr) throw std::bad_alloc();
    // A supernodal factor's values take tens of megabytes at Step 5 sizes, and
    // touching them 4 kB page by page made up a fifth of a first solve. They
    // are allocated here, as the numeric factorization would, and advised as
    // huge pages before anything touches them. Without the memory nothing is
    // lost: the numeric factorization then reports the shortage.
    if (factor->is_super && cholmod_change_factor(CHOLMOD_REAL, 1, 1, 1, 1, factor, common))
        adviseHugePages(factor->x, factor->xsize * sizeof(double));
    n = order;
    Ap = std::move(p.Ap);
    Ai = std::move(p.Ai);
}

bool CholeskySolver::isSupernodal() const { return factor != nullptr && factor->is_super != 0; }

bool CholeskySolver::samePattern(const SparseMatrix& a) const {
    if (factor == nullptr || !a.hasMatrix() || a.nRows() != n || a.nCols() != n) return false;
    if (a.getColumnPointers() != Ap) return false;
    const std::vector<int> rows = a.getRowIndices();
    return std::equal(Ai.begin(), Ai.end(), rows.begin());
}

bool CholeskySolver::factorize(const SparseMatrix& a) {
    if (!samePattern(a)) throw "Illegal argument.";
    Pattern p = arraysOf(a, true);
    cholmod_sparse view = viewOf(p, n);
    cholmod_common* common = cholmodCommon();
    const SingleThreadedRegions singleThreaded;
    const int ok = cholmod_factorize(&view, factor, common);
    factorized = ok != 0 && common->status == CHOLMOD_OK &&
                 factor->minor == static_cast<std::size_t>(n);
    return factorized;
}

void CholeskySolver::solve(const std::vector<double>& b, std::vector<double>& x) const {
    solveColumns(b, 1, x);
}

void CholeskySolver::solveColumns(const std::vector<double>& b, int columns,
                                  std::vector<double>& x) const {
    if (!factorized || columns < 1 ||
        b.size() != static_cast<std::size_t>(n) * static_cast<std::size_t>(columns))
        throw "Illegal argument.";
    x.resize(b.size());
    if (n == 0) return;
    cholmod_dense rhs{};
    rhs.nrow = static_cast<std::size_t>(n);
    rhs.ncol = static_cast<std::size_t>(columns);
    rhs.nzmax = b.size();
    rhs.d = rhs.nrow;
    rhs.x = const_cast<double*>(b.data());
    rhs.z = nullptr;
    rhs.xtype = CHOLMOD_REAL;
    rhs.dtype = CHOLMOD_DOUBLE;
    cholmod_common* common = cholmodCommon();
    cholmod_dense* solution = cholmod_solve(CHOLMOD_A, factor, &rhs, common);
    if (solution == nullptr) throw std::bad_alloc();
    const double* values = static_cast<const double*>(solution->x);
    std::copy(values, values + b.size(), x.begin());
    cholmod_free_dense(&solution, common);
}

} // namespace Tamb
