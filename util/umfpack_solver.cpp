/*
 * The solver keeps its own copies of the compressed-column pattern and values, because UMFPACK's
 * solve takes the arrays again. Calls must go symbolic, then numeric, then any number of solves.
 * symbolic replaces the pattern and marks the numeric factorization stale. numeric factorizes
 * values for that pattern. solve refuses to run without a current numeric factorization. Each call
 * leaves its status in info, which verbose mode prints.
 */
#include "util/umfpack_solver.h"

#include <cstddef>
#include <iostream>
#include <utility>

#include <suitesparse/umfpack.h>

namespace Tamb {
namespace {

static_assert(UMFPACK_INFO == 90);

enum class Call { Symbolic, Numeric, Solve };

// A code gets its text only for the call that can return it; otherwise the same code reads
// "unknown status".
const char* statusText(Call call, int status) {
    switch (status) {
    case UMFPACK_OK: return "done!";
    case UMFPACK_WARNING_singular_matrix:
        return call == Call::Symbolic ? "unknown status" : "warning - singular_matrix";
    case UMFPACK_ERROR_out_of_memory: return "error - out_of_memory";
    case UMFPACK_ERROR_invalid_Numeric_object:
        return call == Call::Solve ? "error - invalid_Numeric_object" : "unknown status";
    case UMFPACK_ERROR_invalid_Symbolic_object:
        return call == Call::Numeric ? "error - invalid_Symbolic_object" : "unknown status";
    case UMFPACK_ERROR_argument_missing: return "error - argument_missing";
    case UMFPACK_ERROR_n_nonpositive:
        return call == Call::Symbolic ? "error - n_nonpositive" : "unknown status";
    case UMFPACK_ERROR_invalid_matrix:
        return call == Call::Symbolic ? "error - invalid_matrix" : "unknown status";
    case UMFPACK_ERROR_different_pattern:
        return call == Call::Numeric ? "error - different_pattern" : "unknown status";
    case UMFPACK_ERROR_invalid_system:
        return call == Call::Solve ? "error - invalid_system" : "unknown status";
    case UMFPACK_ERROR_internal_error:
        return call == Call::Symbolic ? "error - internal_error" : "unknown status";
    default: return "unknown status";
    }
}

// Solve leaves the switch and reaches the shared return.
const char* opening(Call call) {
    switch (call) {
    case Call::Symbolic: return "[Umfpack: symbolic factorization (n=";
    case Call::Numeric: return "[Umfpack: numeric factorization (n=";
    case Call::Solve: break;
    }
    return "[Umfpack: solve (n=";
}

} // namespace

// The factorization objects are exchanged for null, so the moved-from destructor frees nothing.
UmfpackSolver::UmfpackSolver(UmfpackSolver&& other) noexcept
    : n(other.n), symbolicObject(std::exchange(other.symbolicObject, nullptr)),
      numericObject(std::exchange(other.numericObject, nullptr)),
      numericCurrent(std::exchange(other.numericCurrent, false)), Ap(std::move(other.Ap)),
      Ai(std::move(other.Ai)), Ax(std::move(other.Ax)), info(other.info), verbose(other.verbose) {}

UmfpackSolver& UmfpackSolver::operator=(UmfpackSolver&& other) noexcept {
    if (this != &other) {
        // This object's own factorization objects are freed before it takes over other's.
        release();
        n = other.n;
        symbolicObject = std::exchange(other.symbolicObject, nullptr);
        numericObject = std::exchange(other.numericObject, nullptr);
        numericCurrent = std::exchange(other.numericCurrent, false);
        Ap = std::move(other.Ap);
        Ai = std::move(other.Ai);
        Ax = std::move(other.Ax);
        info = other.info;
        verbose = other.verbose;
    }
    return *this;
}

UmfpackSolver::~UmfpackSolver() { release(); }

void UmfpackSolver::release() {
    if (symbolicObject != nullptr) umfpack_di_free_symbolic(&symbolicObject);
    if (numericObject != nullptr) umfpack_di_free_numeric(&numericObject);
    numericCurrent = false;
}

void UmfpackSolver::symbolic(const std::vector<int>& colPointers, const std::vector<int>& rowIndices,
                             int order) {
    // Checking the size first guarantees colPointers[0] exists; order 3 needs exactly 4 pointers.
    if (order < 0 || colPointers.size() != static_cast<std::size_t>(order) + 1 ||
        colPointers[0] != 0)
        throw "Illegal argument.";
    // UMFPACK validates the pattern itself but reads Ap[n] row indices.
    if (colPointers.back() < 0 || static_cast<std::size_t>(colPointers.back()) > rowIndices.size())
        throw "Illegal argument.";
    n = order;
    Ap = colPointers;
    Ai = rowIndices;
    if (symbolicObject != nullptr) umfpack_di_free_symbolic(&symbolicObject);
    // A new pattern makes the old numeric factorization unusable; its object is kept until
    // numeric() replaces it.
    numericCurrent = false;
    if (verbose) std::cerr << opening(Call::Symbolic) << n << ") ... ";
    // On failure symbolicObject stays null, so a following numeric() throws.
    umfpack_di_symbolic(n, n, Ap.data(), Ai.data(), nullptr, &symbolicObject, nullptr, info.data());
    if (verbose) std::cerr << statusText(Call::Symbolic, status()) << "]" << std::endl;
}

void UmfpackSolver::numeric(const std::vector<double>& values) {
    // The values must match Ai in length, slack past Ap[n] included, as SparseMatrix::getValues
    // supplies them.
    if (values.size() != Ai.size()) throw "Illegal argument.";
    if (symbolicObject == nullptr) throw "Symbolic factorization is not yet done.";
    Ax = values;
    if (numericObject != nullptr) umfpack_di_free_numeric(&numericObject);
    if (verbose) std::cerr << opening(Call::Numeric) << n << ") ... ";
    umfpack_di_numeric(Ap.data(), Ai.data(), Ax.data(), symbolicObject, &numericObject, nullptr,
                       info.data());
    // A failed factorization leaves no object and so blocks solve.
    numericCurrent = numericObject != nullptr;
    if (verbose) std::cerr << statusText(Call::Numeric, status()) << "]" << std::endl;
}

bool UmfpackSolver::solve(const std::vector<double>& b, std::vector<double>& x) {
    if (b.size() != static_cast<std::size_t>(n) || numericObject == nullptr || !numericCurrent)
        throw "Illegal argument.";
    x.resize(static_cast<std::size_t>(n));
    if (verbose) std::cerr << opening(Call::Solve) << n << ") ... ";
    umfpack_di_solve(UMFPACK_A, Ap.data(), Ai.data(), Ax.data(), x.data(), b.data(), numericObject,
                     nullptr, info.data());
    if (verbose) std::cerr << statusText(Call::Solve, status()) << "]" << std::endl;
    // A singular-matrix warning still fills x but returns false.
    return status() == UMFPACK_OK;
}

} // namespace Tamb
