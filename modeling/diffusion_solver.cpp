/*
 * Builds the constrained system by adding the constraint weight to the diagonal of the averaging
 * operator, then factorizes it. The symbolic analysis is kept while the pattern is unchanged, and
 * the numeric factors are kept while every value is unchanged too. The solve_per_channel overloads
 * take three-channel right-hand sides through the factors of either solver.
 */
#include "modeling/diffusion_solver.h"

#include <cstddef>
#include <utility>

namespace {

// Solves each channel separately with the solver's own factors. rhs is sized to b, while x is
// sized to the system's dimension.
template <class Solver>
void solveChannels(Solver& solver, int n, const std::vector<Tamb::Vec3d>& b,
                   std::vector<Tamb::Vec3d>& x) {
    const std::size_t count = static_cast<std::size_t>(n);
    x.resize(count);
    std::vector<double> rhs(b.size());
    std::vector<double> channel;
    for (int c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < b.size(); ++i) rhs[i] = b[i][c];
        solver.solve(rhs, channel);
        for (std::size_t i = 0; i < count; ++i) x[i][c] = channel[i];
    }
}

} // namespace

bool DiffusionSolver::factorize(const Tamb::SparseMatrix& averageOperator,
                                const std::vector<int>& constrained) {
    std::vector<Tamb::Triplet> diagonal;
    diagonal.reserve(constrained.size());
    for (const int i : constrained) diagonal.push_back({i, i, constraintWeight});
    const int n = averageOperator.nRows();
    const Tamb::SparseMatrix system =
        averageOperator + Tamb::SparseMatrix::fromTriplets(diagonal, n, n);
    const bool samePattern = solver.samePattern(system);
    std::vector<double> values = system.getValues();
    // Factors are reused only when the pattern, the factorized state and every value match
    // exactly.
    if (samePattern && solver.isFactorized() && !factoredValues.empty() && values == factoredValues)
        return true;
    // Clearing this first means a failed factorization leaves nothing to match, so the next call
    // tries again.
    factoredValues.clear();
    if (!samePattern) solver.analyze(system);
    // The count includes attempts that fail.
    ++factorizationCount;
    if (!solver.factorize(system)) return false;
    factoredValues = std::move(values);
    return true;
}

// The three channels go through the factors together: one pass instead of
// three, with the same result up to rounding.
void solve_per_channel(const Tamb::CholeskySolver& solver, const std::vector<Tamb::Vec3d>& b,
                       std::vector<Tamb::Vec3d>& x) {
    const std::size_t count = static_cast<std::size_t>(solver.dimension());
    if (b.size() != count) throw "Illegal argument.";
    // The columns are laid out one after another: column c holds channel c of every unknown.
    std::vector<double> columns(3 * count);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c) columns[c * count + i] = b[i][c];
    std::vector<double> solved;
    solver.solveColumns(columns, 3, solved);
    x.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t c = 0; c < 3; ++c) x[i][c] = solved[c * count + i];
}

void solve_per_channel(Tamb::UmfpackSolver& solver, const std::vector<Tamb::Vec3d>& b,
                       std::vector<Tamb::Vec3d>& x) {
    solveChannels(solver, solver.dimension(), b, x);
}
