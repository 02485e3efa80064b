// One vertex pick (the eye ray against every face) on closed surfaces of
// about 1e4, 1e5 and 1e6 triangles: Steps 5 and 6 pick on every mouse move.
#include <benchmark/benchmark.h>

#include "app/states/vertex_pick.h"
#include "tests/support/test_meshes.h"

namespace {

// A sphere of rings x segments quads (two triangles each), poles kept apart
// as small rings so every face is a proper triangle.
Mesh0 sphere(int rings, int segments) {
    return test_meshes::build<Mesh0>(test_meshes::poleless_sphere_shape(rings, segments, 0.001));
}

void BM_PickVertexRay(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const Mesh0 mesh = sphere(side, side);
    const Tamb::Vec3d eye(0.1, 0.2, 5.0);
    Tamb::Vec3d direction = Tamb::Vec3d(0.0, 0.0, 0.0) - eye;
    direction.normalize();
    for (auto _ : state)
        benchmark::DoNotOptimize(pick_vertex_ray(mesh, eye, direction));
    state.counters["triangles"] = static_cast<double>(mesh.n_faces());
}
// 2 * side^2 triangles: about 1e4, 1e5 and 1e6.
BENCHMARK(BM_PickVertexRay)->Arg(71)->Arg(224)->Arg(707)->Unit(benchmark::kMillisecond);

} // namespace
