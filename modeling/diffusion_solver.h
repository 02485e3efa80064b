#pragma once
// The constrained system of the colour and blur diffusion: (L + C) x = b, with
// L the averaging operator of a mesh and C holding the constraint weight at
// each constrained vertex.
//
// Why Cholesky: L + C is symmetric positive definite once every connected part
// of the mesh holds a constraint. UMFPACK with default control treats it as
// unsymmetric and, at 10^5 vertices, returns colours wrong by more than 1 with
// an OK status; CHOLMOD's Cholesky stays accurate to 1e-6 and is several times
// faster (bench/diffusion_bench.cpp).
//
// The ordering and symbolic analysis depend on the pattern only, and C touches
// only the diagonal that L always holds, so the analysis is kept between solves
// on the same operator and redone when the pattern changes. The factors
// themselves are kept too and reused while the system stays exactly the same
// (same operator values, same constrained vertices): a blur drag in Step 6
// changes only the right-hand side, so each of its moves costs a solve.

#include <vector>

#include "util/cholesky_solver.h"
#include "util/sparse_matrix.h"
#include "util/umfpack_solver.h"
#include "util/vector.h"

class DiffusionSolver {
public:
    // Pull of a constrained vertex towards its painted value.
    static constexpr double constraintWeight = 100.0;

    DiffusionSolver() = default;
    // A copy starts without an analysis; its first solve makes one.
    DiffusionSolver(const DiffusionSolver&) {}
    DiffusionSolver& operator=(const DiffusionSolver&) {
        solver = Tamb::CholeskySolver();
        factoredValues.clear();
        factorizationCount = 0;
        return *this;
    }
    DiffusionSolver(DiffusionSolver&&) noexcept = default;
    DiffusionSolver& operator=(DiffusionSolver&&) noexcept = default;
    ~DiffusionSolver() = default;

    // Factorizes averageOperator + C, C = constraintWeight at each listed vertex
    // index. False when the system is not positive definite (a connected part
    // without any constraint); solve() must not be used then. When the system
    // equals the one last factorized, the factors are kept as they are.
    bool factorize(const Tamb::SparseMatrix& averageOperator, const std::vector<int>& constrained);

    // Numeric factorizations made so far (kept factors not counted).
    int factorizations() const { return factorizationCount; }

    // Solves with the last factorization; x gets one value per vertex.
    void solve(const std::vector<double>& b, std::vector<double>& x) const { solver.solve(b, x); }

    const Tamb::CholeskySolver& cholesky() const { return solver; }

private:
    Tamb::CholeskySolver solver;
    // Values of the system the factors belong to (its pattern is the
    // solver's); empty when there are no usable factors.
    std::vector<double> factoredValues;
    int factorizationCount = 0;
};

// Solves a factorized system for each channel (x, y, z: red, green, blue) with
// the same factors, channel c of every right-hand side giving channel c of
// every result; x is resized to the system's dimension. b needs one entry per
// unknown (the Cholesky form throws "Illegal argument." otherwise). The
// Cholesky form takes the three channels through the factors in one pass.
void solve_per_channel(const Tamb::CholeskySolver& solver, const std::vector<Tamb::Vec3d>& b,
                       std::vector<Tamb::Vec3d>& x);
void solve_per_channel(Tamb::UmfpackSolver& solver, const std::vector<Tamb::Vec3d>& b,
                       std::vector<Tamb::Vec3d>& x);
