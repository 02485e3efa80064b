#include "modeling/diffusion_solver.h"

#include <cstddef>
#include <utility>

namespace {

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
    if (samePattern && solver.isFactorized() && !factoredValues.empty() && values == factoredValues)
        return true;
    factoredValues.clear();
    if (!samePattern) solver.analyze(system);
    ++factorizationCount;
    if (!solver.factorize(system)) return false;
    factoredValues = std::move(values);
    return true;
}

void solve_per_channel(const Tamb::CholeskySolver& solver, const std::vector<Tamb::Vec3d>& b,
                       std::vector<Tamb::Vec3d>& x) {
    solveChannels(solver, solver.dimension(), b, x);
}

void solve_per_channel(Tamb::UmfpackSolver& solver, const std::vector<Tamb::Vec3d>& b,
                       std::vector<Tamb::Vec3d>& x) {
    solveChannels(solver, solver.dimension(), b, x);
}
