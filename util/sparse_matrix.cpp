/*
 * Each SparseMatrix owns at most one CHOLMOD compressed-column real matrix through a raw pointer.
 * The copy constructor duplicates it deeply, moves hand the pointer over, and the destructor frees
 * it. Every constructing, triplet, transpose, product, sum and concatenation result goes through
 * clearUnusedRoom, which turns a null result into std::bad_alloc and zeroes the allocated slack.
 * It is then adopted by the private owning constructor. The binary operations first pass each
 * operand through held, so a missing matrix raises the size string before any field is read. The
 * raw accessors copy the arrays out for the LU solver, slack included.
 */
#include "util/sparse_matrix.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include <suitesparse/cholmod.h>

#include "util/cholmod_common.h"

namespace Tamb {
namespace {

// This is thrown as a bare const char*, not an exception object, so a handler must catch const
// char* to see it.
constexpr const char* incompatibleSize = "Incompatible size.";

// CHOLMOD leaves the allocated room past the entries in use uninitialised;
// zeroing it keeps the raw arrays handed to the solver deterministic.
cholmod_sparse* clearUnusedRoom(cholmod_sparse* m) {
    // CHOLMOD signals failure with a null result; turning it into std::bad_alloc here gives every
    // producer below the same failure path.
    if (m == nullptr) throw std::bad_alloc();
    const int* p = static_cast<const int*>(m->p);
    // p[ncol] counts the entries in use. With p = {0, 2, 2, 5} and nzmax 8, slots 5 to 7 of both i
    // and x are zeroed.
    const std::size_t used = static_cast<std::size_t>(p[m->ncol]);
    std::fill(static_cast<int*>(m->i) + used, static_cast<int*>(m->i) + m->nzmax, 0);
    std::fill(static_cast<double*>(m->x) + used, static_cast<double*>(m->x) + m->nzmax, 0.0);
    return m;
}

// This is the guard of the binary operations: an operand holding no matrix throws the size message
// instead of being dereferenced.
const cholmod_sparse& held(const cholmod_sparse* m) {
    if (m == nullptr) throw incompatibleSize;
    return *m;
}

} // namespace

SparseMatrix::SparseMatrix(int nrow, int ncol) {
    // A negative int would wrap to a huge size_t in the casts below, so it is rejected first.
    if (nrow < 0 || ncol < 0) throw incompatibleSize;
    // CHOLMOD allocates room for one entry; all column pointers are 0, so clearUnusedRoom zeroes
    // that one slot.
    matrix = clearUnusedRoom(cholmod_spzeros(static_cast<std::size_t>(nrow),
                                             static_cast<std::size_t>(ncol), 1, CHOLMOD_REAL,
                                             cholmodCommon()));
}

// A source holding no matrix leaves this one holding none too, since the member defaults to null.
SparseMatrix::SparseMatrix(const SparseMatrix& other) {
    if (other.matrix != nullptr) {
        matrix = cholmod_copy_sparse(other.matrix, cholmodCommon());
        if (matrix == nullptr) throw std::bad_alloc();
    }
}

SparseMatrix::SparseMatrix(SparseMatrix&& other) noexcept
    : matrix(std::exchange(other.matrix, nullptr)) {}

// The copy is made first, so a bad_alloc leaves this object unchanged; the old matrix leaves with
// copy's destructor.
SparseMatrix& SparseMatrix::operator=(const SparseMatrix& other) {
    if (this != &other) {
        SparseMatrix copy(other);
        std::swap(matrix, copy.matrix);
    }
    return *this;
}

SparseMatrix& SparseMatrix::operator=(SparseMatrix&& other) noexcept {
    // The old matrix goes to other, whose destructor frees it.
    if (this != &other) std::swap(matrix, other.matrix);
    return *this;
}

SparseMatrix::~SparseMatrix() {
    if (matrix != nullptr) cholmod_free_sparse(&matrix, cholmodCommonForRelease());
}

void SparseMatrix::setTriplets(int nrow, int ncol, const std::vector<int>& rows,
                               const std::vector<int>& cols, const std::vector<double>& values) {
    // All checks run before anything is allocated, so a throw keeps the old contents.
    if (rows.size() != cols.size() || rows.size() != values.size()) throw "Illegal arguments!";
    if (nrow < 0 || ncol < 0) throw "Illegal arguments!";
    // Indices are checked against the new size. With nrow 2, a row index of 2 throws.
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k] < 0 || rows[k] >= nrow || cols[k] < 0 || cols[k] >= ncol)
            throw "Illegal arguments!";

    cholmod_common* common = cholmodCommon();
    const std::size_t count = rows.size();
    cholmod_triplet* t = cholmod_allocate_triplet(static_cast<std::size_t>(nrow),
                                                  static_cast<std::size_t>(ncol), count, 0,
                                                  CHOLMOD_REAL, common);
    if (t == nullptr) throw std::bad_alloc();
    std::copy(rows.begin(), rows.end(), static_cast<int*>(t->i));
    std::copy(cols.begin(), cols.end(), static_cast<int*>(t->j));
    std::copy(values.begin(), values.end(), static_cast<double*>(t->x));
    // The allocation only reserves room; without setting nnz the conversion would see no entries.
    t->nnz = count;
    // The conversion sums repeated positions. Entries 2.0 and 3.0 both at (1, 0) become one entry
    // 5.0, leaving p[ncol] one below count and a zeroed slot after it. The triplet is freed before
    // clearUnusedRoom can throw on a null result.
    cholmod_sparse* converted = cholmod_triplet_to_sparse(t, count, common);
    cholmod_free_triplet(&t, common);
    SparseMatrix result(clearUnusedRoom(converted));
    // The previous matrix moves into result and is freed when result goes out of scope.
    std::swap(matrix, result.matrix);
}

SparseMatrix SparseMatrix::fromTriplets(const std::vector<Triplet>& triplets, int nrow, int ncol) {
    std::vector<int> rows, cols;
    std::vector<double> values;
    rows.reserve(triplets.size());
    cols.reserve(triplets.size());
    values.reserve(triplets.size());
    for (const Triplet& t : triplets) {
        rows.push_back(t.row);
        cols.push_back(t.col);
        values.push_back(t.value);
    }
    SparseMatrix m;
    m.setTriplets(nrow, ncol, rows, cols, values);
    return m;
}

SparseMatrix SparseMatrix::transpose() const {
    if (matrix == nullptr) return {};
    // The argument 1 asks for the numerical values to be transposed too, not just the pattern.
    return SparseMatrix(clearUnusedRoom(cholmod_transpose(matrix, 1, cholmodCommon())));
}

std::vector<int> SparseMatrix::getColumnPointers() const {
    if (matrix == nullptr) return {};
    const int* p = static_cast<const int*>(matrix->p);
    return std::vector<int>(p, p + matrix->ncol + 1);
}

std::vector<int> SparseMatrix::getRowIndices() const {
    if (matrix == nullptr) return {};
    const int* i = static_cast<const int*>(matrix->i);
    // The length is nzmax, not the count in use, so the solver gets the slack too.
    return std::vector<int>(i, i + matrix->nzmax);
}

std::vector<double> SparseMatrix::getValues() const {
    if (matrix == nullptr) return {};
    const double* x = static_cast<const double*>(matrix->x);
    return std::vector<double>(x, x + matrix->nzmax);
}

int SparseMatrix::nRows() const { return matrix ? static_cast<int>(matrix->nrow) : 0; }
int SparseMatrix::nCols() const { return matrix ? static_cast<int>(matrix->ncol) : 0; }
int SparseMatrix::nNonZeros() const {
    return matrix ? static_cast<const int*>(matrix->p)[matrix->ncol] : 0;
}

SparseMatrix operator*(const SparseMatrix& a, const SparseMatrix& b) {
    // Both operands are checked by held before their sizes are compared. The flags ask for an
    // unsymmetric result with values and sorted row indices.
    if (held(a.matrix).ncol != held(b.matrix).nrow) throw incompatibleSize;
    return SparseMatrix(
        clearUnusedRoom(cholmod_ssmult(a.matrix, b.matrix, 0, 1, 1, cholmodCommon())));
}

std::vector<double> operator*(const SparseMatrix& a, const std::vector<double>& v) {
    const cholmod_sparse& m = held(a.matrix);
    // A longer v is accepted; only its first ncol values are copied.
    if (v.size() < m.ncol) throw incompatibleSize;
    cholmod_common* common = cholmodCommon();
    cholmod_dense* x = cholmod_allocate_dense(m.ncol, 1, m.ncol, CHOLMOD_REAL, common);
    cholmod_dense* y = cholmod_allocate_dense(m.nrow, 1, m.nrow, CHOLMOD_REAL, common);
    // Either allocation may have failed, so both are freed before throwing.
    if (x == nullptr || y == nullptr) {
        cholmod_free_dense(&x, common);
        cholmod_free_dense(&y, common);
        throw std::bad_alloc();
    }
    std::copy(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(m.ncol),
              static_cast<double*>(x->x));
    // CHOLMOD takes scale factors as real and imaginary pairs; only the real parts matter, giving
    // y = 1·A·x + 0·y.
    double alpha[2] = {1.0, 0.0};
    double beta[2] = {0.0, 0.0};
    // beta = 0 still reads y, so give it defined contents.
    std::fill(static_cast<double*>(y->x), static_cast<double*>(y->x) + m.nrow, 0.0);
    cholmod_sdmult(a.matrix, 0, alpha, beta, x, y, common);
    const double* out = static_cast<const double*>(y->x);
    // The result is copied out before the dense vectors are freed.
    std::vector<double> result(out, out + m.nrow);
    cholmod_free_dense(&x, common);
    cholmod_free_dense(&y, common);
    return result;
}

SparseMatrix operator+(const SparseMatrix& a, const SparseMatrix& b) {
    // held has already thrown for a missing matrix, so the direct ncol reads are only reached with
    // both matrices present.
    if (held(a.matrix).nrow != held(b.matrix).nrow || a.matrix->ncol != b.matrix->ncol)
        throw incompatibleSize;
    // With alpha and beta both 1, the result is A + B, with values and sorted indices.
    double alpha[2] = {1.0, 0.0};
    double beta[2] = {1.0, 0.0};
    return SparseMatrix(
        clearUnusedRoom(cholmod_add(a.matrix, b.matrix, alpha, beta, 1, 1, cholmodCommon())));
}

SparseMatrix horzcat(const SparseMatrix& a, const SparseMatrix& b) {
    if (held(a.matrix).nrow != held(b.matrix).nrow) throw incompatibleSize;
    return SparseMatrix(clearUnusedRoom(cholmod_horzcat(a.matrix, b.matrix, 1, cholmodCommon())));
}

SparseMatrix vertcat(const SparseMatrix& a, const SparseMatrix& b) {
    if (held(a.matrix).ncol != held(b.matrix).ncol) throw incompatibleSize;
    return SparseMatrix(clearUnusedRoom(cholmod_vertcat(a.matrix, b.matrix, 1, cholmodCommon())));
}

} // namespace Tamb
