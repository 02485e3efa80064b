// One move of a Step 6 blur drag: the dragged constraint's blur changes and
// the blur of the whole surface is solved again. The constraint set is that of
// the press, so the kept factorization serves (a solve per move); the second
// row forces a fresh analysis and factorization per move for comparison.
// Planar grids of 10^4 and 10^5 vertices, two constraints.
#include <benchmark/benchmark.h>

#include <cmath>

#include "modeling/mesh0.h"
#include "tests/support/test_meshes.h"
#include "util/cholmod_common.h"

namespace {

// n x n points at whole coordinates.
Mesh0 grid(int n) { return test_meshes::build<Mesh0>(test_meshes::grid_shape(n, 0.0, n - 1.0)); }

void drag(benchmark::State& state, bool refactorize) {
    Tamb::startCholmod();
    const int n = static_cast<int>(state.range(0));
    Mesh0 mesh = grid(n);
    mesh.build_average_operator();
    const Mesh0::VertexHandle dragged(n * n / 2 + n / 2);
    const Mesh0::VertexHandle other(n + 1);
    mesh.data(dragged).frontFixed = mesh.data(other).frontFixed = true;
    mesh.data(other).blur = 0.01;
    mesh.data(dragged).blur = 0.01;
    mesh.diffuse_blur();
    double step = 0.001;
    for (auto _ : state) {
        if (refactorize)
            mesh.diffusionSolver = DiffusionSolver();
        mesh.data(dragged).blur += step;
        step = -step;
        mesh.diffuse_blur();
        benchmark::DoNotOptimize(mesh.data(other).blur);
    }
    state.counters["vertices"] = static_cast<double>(mesh.n_vertices());
    state.counters["factorizations"] = mesh.diffusionSolver.factorizations();
}

void BM_BlurDragMove(benchmark::State& state) {
    drag(state, false);
}
void BM_BlurDragMoveRefactorized(benchmark::State& state) {
    drag(state, true);
}

BENCHMARK(BM_BlurDragMove)->Arg(100)->Arg(317)->Unit(benchmark::kMillisecond);
// 10^4 only: at 10^5 one fresh analysis and factorization takes tens of seconds here.
BENCHMARK(BM_BlurDragMoveRefactorized)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
