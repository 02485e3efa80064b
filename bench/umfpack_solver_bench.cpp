// Cost of one full sparse solve (analysis, factors, one right-hand side) on
// 2D grid Laplacians like those of the colour diffusion.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "util/cholmod_common.h"
#include "util/sparse_matrix.h"
#include "util/umfpack_solver.h"

namespace {

// Five-point Laplacian of a side x side grid plus a small diagonal shift (regular).
Tamb::SparseMatrix gridLaplacian(int side) {
    std::vector<Tamb::Triplet> t;
    const auto id = [side](int x, int y) { return y * side + x; };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int i = id(x, y);
            t.push_back({i, i, 4.01});
            if (x > 0) t.push_back({i, id(x - 1, y), -1});
            if (x + 1 < side) t.push_back({i, id(x + 1, y), -1});
            if (y > 0) t.push_back({i, id(x, y - 1), -1});
            if (y + 1 < side) t.push_back({i, id(x, y + 1), -1});
        }
    return Tamb::SparseMatrix::fromTriplets(t, side * side, side * side);
}

void BM_UmfpackSymbolicNumericSolve(benchmark::State& state) {
    Tamb::startCholmod();
    const int side = static_cast<int>(state.range(0));
    const Tamb::SparseMatrix A = gridLaplacian(side);
    const auto ap = A.getColumnPointers();
    const auto ai = A.getRowIndices();
    const auto ax = A.getValues();
    const int n = side * side;
    std::vector<double> b(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) b[i] = std::sin(0.01 * i);
    std::vector<double> x;
    for (auto _ : state) {
        Tamb::UmfpackSolver solver;
        solver.symbolic(ap, ai, n);
        solver.numeric(ax);
        benchmark::DoNotOptimize(solver.solve(b, x));
    }
    state.counters["unknowns"] = n;
}

// side^2 ~ 1e3, 1e4, 1e5 unknowns.
BENCHMARK(BM_UmfpackSymbolicNumericSolve)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

} // namespace
