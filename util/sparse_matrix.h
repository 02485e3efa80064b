#pragma once
// Sparse matrices for the linear systems of the diffusion and the deformer.
//
// A SparseMatrix owns one CHOLMOD matrix in compressed-column form (real
// values, int indices, unsymmetric storage), or none when default-constructed.
// It is a value: copies are deep, and every operation returns a new matrix and
// leaves its operands alone. CHOLMOD itself stays inside sparse_matrix.cpp.
//
// Every operation needs the common block of util/cholmod_common.h running.
// Operands whose sizes do not fit, or that hold no matrix, throw the plain
// string "Incompatible size." instead of yielding a matrix with nothing behind it.

#include <vector>

struct cholmod_sparse_struct;

namespace Tamb {

// One entry of a matrix being built; entries at the same position are summed.
struct Triplet {
    int row = 0;
    int col = 0;
    double value = 0.0;
};

class SparseMatrix {
public:
    // Holds no matrix.
    SparseMatrix() = default;
    // nrow x ncol without entries; negative sizes throw "Incompatible size.".
    SparseMatrix(int nrow, int ncol);
    SparseMatrix(const SparseMatrix& other);
    SparseMatrix(SparseMatrix&& other) noexcept;
    SparseMatrix& operator=(const SparseMatrix& other);
    SparseMatrix& operator=(SparseMatrix&& other) noexcept;
    ~SparseMatrix();

    // This matrix := nrow x ncol with entry k at (rows[k], cols[k]) of value
    // values[k], repeated positions summed. Throws "Illegal arguments!" and keeps
    // the old contents when the three lists differ in length, when nrow or ncol
    // is negative or when an index lies outside the matrix.
    void setTriplets(int nrow, int ncol, const std::vector<int>& rows, const std::vector<int>& cols,
                     const std::vector<double>& values);

    // The same from a list of entries (same checks and messages).
    static SparseMatrix fromTriplets(const std::vector<Triplet>& triplets, int nrow, int ncol);

    // With values. Transposing a matrix that holds none gives one that holds none.
    SparseMatrix transpose() const;

    // Raw compressed-column arrays, as the LU solver takes them. The column
    // pointers have ncol + 1 entries; the row indices and values cover the full
    // allocated room, of which only the first getColumnPointers().back() are in
    // use. All empty when no matrix is held.
    std::vector<int> getColumnPointers() const;
    std::vector<int> getRowIndices() const;
    std::vector<double> getValues() const;

    bool hasMatrix() const { return matrix != nullptr; }
    // 0 when no matrix is held.
    int nRows() const;
    int nCols() const;
    // Entries in use (the last column pointer).
    int nNonZeros() const;

    friend SparseMatrix operator*(const SparseMatrix& a, const SparseMatrix& b);
    // v needs at least nCols() values; only the first nCols() are read.
    friend std::vector<double> operator*(const SparseMatrix& a, const std::vector<double>& v);
    friend SparseMatrix operator+(const SparseMatrix& a, const SparseMatrix& b);
    // [A B]: equal row counts.
    friend SparseMatrix horzcat(const SparseMatrix& a, const SparseMatrix& b);
    // [A; B]: equal column counts.
    friend SparseMatrix vertcat(const SparseMatrix& a, const SparseMatrix& b);

private:
    explicit SparseMatrix(cholmod_sparse_struct* owned) : matrix(owned) {}

    cholmod_sparse_struct* matrix = nullptr;
};

SparseMatrix operator*(const SparseMatrix& a, const SparseMatrix& b);
std::vector<double> operator*(const SparseMatrix& a, const std::vector<double>& v);
SparseMatrix operator+(const SparseMatrix& a, const SparseMatrix& b);
SparseMatrix horzcat(const SparseMatrix& a, const SparseMatrix& b);
SparseMatrix vertcat(const SparseMatrix& a, const SparseMatrix& b);

} // namespace Tamb
