#pragma once
// Sparse LU solves of square systems (UMFPACK, double values, int indices).
//
// Use in this order: symbolic() on the pattern, numeric() on the values, then
// solve() as often as needed; numeric() may be repeated with new values on the
// same pattern. The arrays are those of SparseMatrix::getColumnPointers(),
// getRowIndices() and getValues() of a square matrix; the solver keeps copies.
//
// Argument errors are programming errors and are thrown as plain strings;
// UMFPACK's own failures (a singular matrix among them) make solve() return
// false, with what UMFPACK produced still written into x.

#include <array>
#include <vector>

namespace Tamb {

class UmfpackSolver {
public:
    UmfpackSolver() = default;
    UmfpackSolver(const UmfpackSolver&) = delete;
    UmfpackSolver& operator=(const UmfpackSolver&) = delete;
    UmfpackSolver(UmfpackSolver&& other) noexcept;
    UmfpackSolver& operator=(UmfpackSolver&& other) noexcept;
    ~UmfpackSolver();

    // Analyses the pattern of an n x n matrix. Throws "Illegal argument." unless
    // Ap has exactly n + 1 entries, Ap[0] = 0 and Ai holds the Ap[n] row indices
    // in use. The previous numeric factors stay held but no longer serve solve().
    void symbolic(const std::vector<int>& Ap, const std::vector<int>& Ai, int n);

    // Factorizes with values matching the stored row indices one for one.
    // Throws "Illegal argument." when the lengths differ, then
    // "Symbolic factorization is not yet done." without a usable analysis.
    void numeric(const std::vector<double>& Ax);

    // Solves A x = b; x is resized to n. Throws "Illegal argument." when b does
    // not hold n values or when there are no numeric factors of the current
    // analysis. Returns false when UMFPACK's status is not OK.
    bool solve(const std::vector<double>& b, std::vector<double>& x);

    // UMFPACK's status of the last call (0 = OK, 1 = singular matrix, < 0 errors).
    int status() const { return static_cast<int>(info[0]); }
    int dimension() const { return n; }

    // When on, each call writes one line to the standard error stream.
    void setVerbose(bool on) { verbose = on; }

private:
    void release();

    int n = 0;
    void* symbolicObject = nullptr;
    void* numericObject = nullptr;
    // The numeric factors were made for the analysis now held.
    bool numericCurrent = false;
    std::vector<int> Ap;
    std::vector<int> Ai;
    std::vector<double> Ax;
    std::array<double, 90> info{};
    bool verbose = false;
};

} // namespace Tamb
